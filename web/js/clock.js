// The game's clocks: each side has the match time, and the clock of the
// side to move runs. Time comes from one tick source, the page's
// performance.now() unless a test puts its own in (setTickSource), so the
// bookkeeping is tested without waiting.

let tickSource = () => performance.now();

export function setTickSource(source) {
  tickSource = source;
}

export function ticks() {
  return tickSource();
}

// Two clocks of `matchMs` each; none runs until start().
export function createClocks(matchMs) {
  return { matchMs, left: [matchMs, matchMs], running: null, since: 0 };
}

// What `colour` has left now, its running time taken off.
export function remaining(clocks, colour) {
  const left = clocks.left[colour];
  return clocks.running === colour ? left - (ticks() - clocks.since) : left;
}

// Stops the running clock, charging it; returns the milliseconds it ran.
export function stopClock(clocks) {
  if (clocks.running === null) return 0;
  const spent = ticks() - clocks.since;
  clocks.left[clocks.running] -= spent;
  clocks.running = null;
  return spent;
}

// Starts `colour`'s clock (stopping the other's first).
export function startClock(clocks, colour) {
  stopClock(clocks);
  clocks.running = colour;
  clocks.since = ticks();
}

export function flagged(clocks, colour) {
  return remaining(clocks, colour) <= 0;
}

// m:ss, or s.t under ten seconds; never below zero.
export function formatClock(ms) {
  const left = Math.max(0, ms);
  if (left < 10000) return `${(Math.floor(left / 100) / 10).toFixed(1)}`;
  const seconds = Math.floor(left / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
