// The page: settings, the board, the buttons and the conversation with the
// engine. It draws, keeps the game's line of moves and the position shown,
// checks clicks against the board and speaks protocol lines through the
// manager; what to play is the engine's.

import {
  colourName,
  describeListError,
  describeResult,
  formatMoveList,
  gameFromMoves,
  isOver,
  moveProblem,
  newGame,
  parseMoveList,
  playMove,
  sideToMove,
  Black,
  RuleRenju,
  White,
} from './game.js';
import { boardExtent, boardPicture, renderBoard } from './board_view.js';
import { createClocks, flagged, formatClock, remaining, startClock, stopClock, ticks } from './clock.js';
import { availableEngines, EngineCatalogue } from './engines.js';
import { plyAt, renderEvalGraph } from './graph.js';
import { createManager, EngineRefusal, UnlimitedMs } from './manager.js';
import { isProven, parseCandidate, parseRealtimeBest, parseSearchReport, rankCandidates, winChance } from './messages.js';
import { describePsqError, formatPsq, parsePsq, pointName } from './record.js';

const CandidateCount = 5;
const LogLineLimit = 4000;
// The analysis deepens one ply a round up to the engine's own depth limit.
const MaxAnalysisDepth = 64;
// Stop is sent again at this interval while the engine has not answered
// (a YXSTOP that came between two commands finds no search to end).
const StopRepeatMs = 250;
const StopRepeats = 8;
const ClockRefreshMs = 200;

const $ = (id) => document.getElementById(id);
const ui = Object.fromEntries(
  [
    'board', 'board-frame', 'confirm-bar', 'confirm-text', 'confirm-move', 'cancel-move', 'status', 'notice',
    'new-game', 'undo', 'engine-move', 'stop', 'analyse-live', 'zoom', 'clocks', 'clock-black', 'clock-white',
    'thinking', 'thinking-text', 'report', 'eval-bar', 'eval-bar-black', 'win-chance', 'report-depth',
    'report-seldepth', 'report-evaluation', 'report-nodes', 'report-speed', 'report-time', 'report-pv', 'show-pv',
    'first', 'back', 'forward', 'last', 'position', 'move-list', 'eval-graph', 'engine', 'engine-note', 'side',
    'size', 'rule', 'rule-note', 'level', 'time', 'clock', 'coords', 'confirm', 'numbers', 'analyse',
    'clear-analysis', 'analysis-note', 'candidates', 'moves', 'copy', 'load', 'export-psq', 'import-psq',
    'save-png', 'open-log', 'close-log', 'log-drawer', 'log',
  ].map((id) => [id.replace(/-(\w)/g, (_, c) => c.toUpperCase()), $(id)]),
);

const RuleNotes = {
  0: 'Five or more in a row wins.',
  1: 'Exactly five wins; six or more does not.',
  4: 'Black wins by exactly five and may not play a double three, a double four or an overline (crossed in red); White wins by five or more.',
  8: 'Exactly five wins, unless the other side’s stones shut it at both ends.',
};

const state = {
  engines: [],
  descriptor: null,
  manager: null,
  // The game's line: its moves in order ({ x, y, ms }, ms the time the move
  // took), the position shown (`cursor` moves of it) and a result that the
  // moves do not show (a side out of time), which holds at the line's end.
  line: [],
  cursor: 0,
  lineResult: null,
  game: newGame(20),
  // evals[k]: Black's chance to win after k moves, from the engine's reports.
  evals: [],
  // 'idle', or what the engine is busy with: 'move', 'nbest', 'analysis',
  // 'takeback', 'forbid'.
  busy: 'idle',
  // Bumped by a new game: answers to an older game's requests are dropped.
  generation: 0,
  // Bumped by each exchange with the engine, so a Stop repeats for its own.
  exchange: 0,
  stopRequested: false,
  // The analysis under way: its promise, its round (the depth), the
  // candidates of its last complete round and those of the round under way.
  analysisRun: null,
  analysisDepth: 0,
  completed: null,
  roundFound: [],
  // Where the move list's steps go while an analysis ends, or null.
  navTarget: null,
  candidates: null,
  // Black's forbidden points in the position shown, and that position's key.
  forbidden: null,
  forbiddenFor: null,
  // The search report shown: the report, the position it was searched in
  // (its ply) and the side it speaks for.
  shown: null,
  best: null,
  pending: null,
  keyCursor: null,
  lastPointer: 'mouse',
  clocks: null,
  turnStarted: 0,
};

const coords = () => ui.coords.value;
const name = (m) => pointName(m.x, m.y, state.game.size, coords());
const positionKey = (game) => `${game.size}/${game.rule}/${formatMoveList(game)}`;

function setStatus(text, kind = 'info') {
  ui.status.textContent = text;
  ui.status.dataset.kind = kind;
}

// What does not change the game (copied, saved) goes here, so the status
// line keeps saying whose move it is or how the game ended.
function setNotice(text) {
  ui.notice.textContent = text;
}

// One text node a line, the oldest dropped past the limit; scrolled only
// while the drawer is open.
function appendLog(direction, line) {
  ui.log.appendChild(document.createTextNode(`${direction} ${line}\n`));
  while (ui.log.childNodes.length > LogLineLimit) ui.log.firstChild.remove();
  if (!ui.logDrawer.hidden) ui.log.scrollTop = ui.log.scrollHeight;
}

function engineColour() {
  if (ui.side.value === 'black') return Black;
  if (ui.side.value === 'white') return White;
  return null;
}

function turnMs() {
  return Number(ui.time.value);
}

// Black's chance in a score given for `side`.
function blackChance(score, side) {
  const chance = winChance(score);
  return side === Black ? chance : 1 - chance;
}

// ---- The search report ----------------------------------------------------

function showReport(report, ply, side) {
  state.shown = { report, ply, side };
  renderReport();
}

function renderReport() {
  const shown = state.shown;
  const report = shown ? shown.report : null;
  const put = (node, value) => (node.textContent = value === undefined || value === null ? '–' : String(value));
  put(ui.reportDepth, report && (report.iterations ?? report.depth));
  put(ui.reportSeldepth, report && report.selDepth);
  put(ui.reportEvaluation, report && report.evaluation && report.evaluation.text);
  put(ui.reportNodes, report && report.nodes !== undefined ? report.nodes.toLocaleString('en') : null);
  put(ui.reportSpeed, report && report.speed !== undefined ? report.speed.toLocaleString('en') : null);
  put(ui.reportTime, report && report.timeMs !== undefined ? `${(report.timeMs / 1000).toFixed(1)} s` : null);
  const size = state.game.size;
  put(ui.reportPv, report && report.pv.length > 0 ? report.pv.map((m) => pointName(m.x, m.y, size, coords())).join(' ') : null);
  let chance = null;
  if (report && report.evaluation) chance = blackChance(report.evaluation, shown.side);
  const percent = chance === null ? 50 : Math.round(chance * 100);
  ui.evalBarBlack.style.width = `${percent}%`;
  ui.evalBar.setAttribute('aria-valuenow', String(percent));
  if (chance === null) ui.winChance.textContent = '–';
  else if (isProven(report.evaluation)) ui.winChance.textContent = `${chance > 0.5 ? 'Black' : 'White'} wins (proven)`;
  else ui.winChance.textContent = `Black ${percent}% · White ${100 - percent}%`;
  ui.winChance.dataset.chance = chance === null ? '' : chance.toFixed(3);
}

// The variation as ghost stones, where the report's position leads to the
// one shown: its moves already played are left out.
function ghostStones() {
  const shown = state.shown;
  if (!ui.showPv.checked || !shown || shown.report.pv.length === 0) return null;
  const played = state.cursor - shown.ply;
  if (played < 0 || played > shown.report.pv.length) return null;
  for (let i = 0; i < played; i++) {
    const move = state.line[shown.ply + i];
    if (!move || move.x !== shown.report.pv[i].x || move.y !== shown.report.pv[i].y) return null;
  }
  return shown.report.pv.slice(played);
}

function thinkingLine() {
  const engineName = state.descriptor ? state.descriptor.name : 'The engine';
  const report = state.shown && state.shown.report;
  let text = state.busy === 'analysis' ? `${engineName} is analysing, round ${state.analysisDepth || 1}` : `${engineName} is thinking`;
  if (report && report.iterations !== undefined) text += `, depth ${report.iterations}`;
  if (state.best) text += `: best so far ${pointName(state.best.x, state.best.y, state.game.size, coords())}`;
  return text;
}

// A MESSAGE line from the engine while it works.
function onEngineMessage(text) {
  if (state.busy !== 'move' && state.busy !== 'analysis' && state.busy !== 'nbest') return;
  const best = parseRealtimeBest(text);
  if (best) {
    // In an n-best search it is the best of the candidates left to search.
    if (state.busy === 'move') state.best = best;
    ui.thinkingText.textContent = thinkingLine();
    return;
  }
  const candidate = /^nbest\b/i.test(text) ? parseCandidate(text) : null;
  if (candidate) {
    // The best candidate's line is a whole report of its search.
    if (candidate.rank === 1) {
      showReport(parseSearchReport(text), state.cursor, sideToMove(state.game));
      state.best = candidate;
    }
    if (state.busy === 'analysis') {
      state.roundFound.push(candidate);
      state.candidates = mergeCandidates(state.completed, state.roundFound);
      state.best = state.candidates[0];
      renderBoardOnly();
      renderCandidates();
    }
    ui.thinkingText.textContent = thinkingLine();
    return;
  }
  const report = parseSearchReport(text);
  if (!report) return;
  showReport(report, state.cursor, sideToMove(state.game));
  if (report.move && state.busy === 'move') state.best = report.move;
  ui.thinkingText.textContent = thinkingLine();
  if (ui.showPv.checked) renderBoardOnly();
}

// ---- Drawing --------------------------------------------------------------

function renderBoardOnly() {
  renderBoard(ui.board, {
    game: state.game,
    showNumbers: ui.numbers.checked,
    candidates: state.candidates,
    coords: coords(),
    forbidden: state.forbiddenFor === positionKey(state.game) ? state.forbidden : null,
    ghosts: ghostStones(),
    pending: state.pending,
    cursor: state.keyCursor,
  });
  if (state.keyCursor) ui.board.setAttribute('aria-activedescendant', `cell-${state.keyCursor.x}-${state.keyCursor.y}`);
  else ui.board.removeAttribute('aria-activedescendant');
  ui.board.setAttribute('aria-label', `Gomoku board, ${state.game.size} by ${state.game.size}, ${colourName(sideToMove(state.game))} to move`);
  if (ui.boardFrame.classList.contains('zoomed')) {
    // 32 px a point at least, and half as large again as the frame.
    const extent = `${Math.max(boardExtent(state.game.size), Math.round(ui.boardFrame.clientWidth * 1.5))}px`;
    ui.board.style.width = extent;
    ui.board.style.height = extent;
  } else {
    ui.board.style.width = '';
    ui.board.style.height = '';
  }
}

function renderCandidates() {
  ui.candidates.replaceChildren(
    ...(state.candidates || []).map((c) => {
      const item = document.createElement('li');
      const depth = c.depth === undefined ? '' : `  depth ${c.depth}`;
      item.textContent = `${name(c)}  ${c.score.text}${depth}`;
      return item;
    }),
  );
}

function renderMoveList() {
  const items = state.line.map((move, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.ply = String(i + 1);
    button.textContent = `${i + 1}. ${pointName(move.x, move.y, state.game.size, coords())}`;
    button.setAttribute('aria-label', `Move ${i + 1}, ${colourName(i % 2 === 0 ? Black : White)} ${button.textContent.split(' ')[1]}`);
    if (i + 1 === state.cursor) button.setAttribute('aria-current', 'true');
    if (i + 1 > state.cursor) item.dataset.afterCursor = 'yes';
    item.appendChild(button);
    return item;
  });
  ui.moveList.replaceChildren(...items);
  const current = ui.moveList.querySelector('[aria-current="true"]');
  if (current) {
    const list = ui.moveList;
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop || top > list.scrollTop + list.clientHeight - current.offsetHeight)
      list.scrollTop = top - list.clientHeight / 2;
  }
  const n = state.line.length;
  ui.position.textContent = state.cursor === 0 ? `Start (${n} moves)` : `Move ${state.cursor} of ${n}`;
  const chances = state.evals.slice(0, n + 1);
  renderEvalGraph(ui.evalGraph, { chances, plies: n, cursor: state.cursor });
}

function renderClocks() {
  const clocks = state.clocks;
  ui.clocks.hidden = !clocks;
  if (!clocks) return;
  for (const [colour, node] of [[Black, ui.clockBlack], [White, ui.clockWhite]]) {
    node.querySelector('.clock-time').textContent = formatClock(remaining(clocks, colour));
    node.dataset.running = clocks.running === colour ? 'yes' : 'no';
    node.dataset.flagged = flagged(clocks, colour) ? 'yes' : 'no';
  }
}

function render() {
  renderBoardOnly();
  const descriptor = state.descriptor;
  const idle = state.busy === 'idle';
  const over = isOver(state.game);
  document.body.dataset.thinking = idle ? 'no' : state.busy;
  ui.thinking.hidden = idle || state.busy === 'forbid' || state.busy === 'takeback';
  ui.undo.disabled = !idle || state.cursor === 0;
  ui.engineMove.disabled = !idle || !descriptor || over;
  ui.stop.disabled = !(state.busy === 'move' || state.busy === 'nbest' || state.busy === 'analysis') || !descriptor || !descriptor.stop;
  ui.analyse.disabled = !idle || !descriptor || !descriptor.nbest || over;
  const canAnalyse = descriptor && descriptor.nbest && descriptor.limits && descriptor.stop;
  ui.analyseLive.disabled = !canAnalyse || (state.busy !== 'analysis' && (!idle || over));
  ui.analyseLive.setAttribute('aria-pressed', state.busy === 'analysis' ? 'true' : 'false');
  ui.analyseLive.textContent = state.busy === 'analysis' ? 'Stop analysis' : 'Analyse';
  ui.clearAnalysis.disabled = !state.candidates;
  ui.load.disabled = !idle;
  ui.level.disabled = !descriptor || !descriptor.limits;
  const n = state.line.length;
  ui.first.disabled = ui.back.disabled = state.cursor === 0;
  ui.forward.disabled = ui.last.disabled = state.cursor === n;
  ui.confirmBar.hidden = !state.pending;
  if (state.pending)
    ui.confirmText.textContent = `${colourName(sideToMove(state.game))} at ${name(state.pending)}?`;
  renderCandidates();
  renderMoveList();
  renderReport();
  renderClocks();
}

// ---- The position and the line --------------------------------------------

// What the status line says when nothing else is going on.
function describePosition() {
  const game = state.game;
  if (isOver(game)) return `Game over: ${describeResult(game.result)}.`;
  const side = colourName(sideToMove(game));
  const engineSide = engineColour();
  const earlier = state.cursor < state.line.length ? `Move ${state.cursor} of ${state.line.length} shown. ` : '';
  if (state.descriptor && engineSide === sideToMove(game)) {
    if (earlier) return `${earlier}${side} to move: the engine's turn — Engine move lets it play from here.`;
    return `${side} to move: the engine's turn.`;
  }
  if (earlier) return `${earlier}${side} to move: a move here starts a new line.`;
  return `${side} to move: your turn — click an empty point.`;
}

function settled(text = describePosition(), kind = 'info') {
  state.busy = 'idle';
  render();
  setStatus(text, kind);
}

function atLineEnd() {
  return state.cursor === state.line.length;
}

// Shows the position after `ply` moves of the line.
function showPosition(ply) {
  state.cursor = Math.max(0, Math.min(ply, state.line.length));
  state.game = gameFromMoves(state.game.size, state.game.rule, state.line.slice(0, state.cursor));
  if (atLineEnd() && state.lineResult) state.game.result = state.lineResult;
  state.candidates = null;
  state.pending = null;
  runClocks();
}

// Plays (x, y) at the position shown; from an earlier position the rest of
// the line is dropped and a new one begins.
function appendMove(x, y, ms) {
  if (!atLineEnd()) {
    state.line.length = state.cursor;
    state.evals.length = Math.min(state.evals.length, state.cursor + 1);
    state.lineResult = null;
  }
  state.line.push({ x, y, ms: Math.max(0, Math.round(ms)) });
  playMove(state.game, x, y);
  state.cursor++;
  state.candidates = null;
  state.pending = null;
  const mover = state.cursor % 2 === 1 ? Black : White;
  if (state.clocks && flagged(state.clocks, mover)) timeUp(mover);
  runClocks();
}

// The clock of the side to move runs while the line's last position is
// shown and the game goes on.
function runClocks() {
  state.turnStarted = ticks();
  if (!state.clocks) return;
  if (atLineEnd() && !isOver(state.game)) startClock(state.clocks, sideToMove(state.game));
  else stopClock(state.clocks);
}

function timeUp(colour) {
  state.lineResult = { timeout: colour, winner: colour === Black ? White : Black };
  if (atLineEnd()) state.game.result = state.lineResult;
  if (state.clocks) stopClock(state.clocks);
}

function tickClocks() {
  if (!state.clocks) return;
  const clocks = state.clocks;
  const running = clocks.running;
  // The engine's own overrun is judged when its move comes.
  if (running !== null && running !== engineColour() && flagged(clocks, running) && state.busy === 'idle') {
    timeUp(running);
    settled();
  }
  renderClocks();
}

// What comes after a change of position: the engine's move when it is its
// turn at the line's end, else Black's forbidden points when renju asks.
function nextStep() {
  if (state.descriptor && atLineEnd() && !isOver(state.game) && engineColour() === sideToMove(state.game)) {
    engineMove();
    return;
  }
  refreshForbidden();
}

// ---- Talking to the engine -------------------------------------------------

// Runs an exchange with the engine; its result is dropped when a new game
// has begun meanwhile. Returns undefined then, or when the engine failed.
async function withEngine(busy, message, exchange) {
  const generation = state.generation;
  state.busy = busy;
  state.exchange++;
  state.stopRequested = false;
  if (message !== null) {
    ui.thinkingText.textContent = message;
    setStatus(message);
  }
  render();
  try {
    const result = await exchange(state.manager);
    if (generation !== state.generation) return undefined;
    return { result };
  } catch (error) {
    if (generation !== state.generation) return undefined;
    const refused = error instanceof EngineRefusal;
    const reason = error.message.replace(/\.+$/, '');
    settled(`${refused ? 'Refused' : 'Engine failure'}: ${reason}.`, refused ? 'refused' : 'error');
    return undefined;
  }
}

function moveLimits(side) {
  const clocks = state.clocks;
  return {
    turnMs: turnMs(),
    maxNodes: state.descriptor.limits ? Number(ui.level.value) : 0,
    matchMs: clocks ? clocks.matchMs : 0,
    leftMs: clocks ? remaining(clocks, side) : null,
  };
}

async function engineMove() {
  if (!state.descriptor || state.busy !== 'idle' || isOver(state.game)) return;
  const side = sideToMove(state.game);
  const ply = state.cursor;
  state.best = null;
  state.shown = null;
  if (state.clocks && atLineEnd()) startClock(state.clocks, side);
  const started = ticks();
  const outcome = await withEngine(
    'move',
    `${state.descriptor.name} is thinking for ${colourName(side)} (${turnMs() / 1000} s a move)…`,
    (manager) => manager.requestMove(state.game, moveLimits(side)),
  );
  if (!outcome) return;
  const { x, y, messages } = outcome.result;
  const reports = messages.filter((t) => !/^nbest\b/i.test(t)).map(parseSearchReport).filter((r) => r);
  const report = reports.at(-1);
  if (report) {
    showReport(report, ply, side);
    if (report.evaluation) state.evals[ply] = blackChance(report.evaluation, side);
  }
  appendMove(x, y, ticks() - started);
  settled(`${state.descriptor.name} played ${name({ x, y })}. ${describePosition()}`);
  nextStep();
}

function stopEngine() {
  if (!state.manager || !['move', 'nbest', 'analysis'].includes(state.busy)) return;
  state.stopRequested = true;
  const exchange = state.exchange;
  state.manager.stop();
  let repeats = 0;
  const again = setInterval(() => {
    if (state.exchange !== exchange || state.busy === 'idle' || ++repeats > StopRepeats) clearInterval(again);
    else state.manager.stop();
  }, StopRepeatMs);
  setStatus('Asked the engine to stop and answer now…');
}

// Black's forbidden points under renju in the position shown, asked of the
// engine once per position.
async function refreshForbidden() {
  const game = state.game;
  const key = positionKey(game);
  const wanted = game.rule === RuleRenju && state.descriptor && state.descriptor.forbid && !isOver(game) && sideToMove(game) === Black;
  if (!wanted || state.busy !== 'idle' || state.forbiddenFor === key) return;
  const text = ui.status.textContent;
  const kind = ui.status.dataset.kind;
  const outcome = await withEngine('forbid', null, (manager) => manager.forbidden(game, state.clocks ? state.clocks.matchMs : 0));
  if (!outcome) return;
  state.forbidden = outcome.result;
  state.forbiddenFor = key;
  settled(text, kind);
}

function isForbidden(x, y) {
  return (
    state.forbiddenFor === positionKey(state.game) &&
    sideToMove(state.game) === Black &&
    (state.forbidden || []).some((p) => p.x === x && p.y === y)
  );
}

async function analyse() {
  if (state.busy !== 'idle' || !state.descriptor || !state.descriptor.nbest || isOver(state.game)) return;
  // No match clock: the game's clock does not bound the engine's analysis.
  const limits = { turnMs: turnMs(), maxDepth: 0, maxNodes: 0, matchMs: 0 };
  state.best = null;
  const outcome = await withEngine(
    'nbest',
    `${state.descriptor.name} is looking for the ${CandidateCount} best moves…`,
    (manager) => manager.candidates(state.game, CandidateCount, limits),
  );
  if (!outcome) return;
  state.candidates = outcome.result;
  settled(
    outcome.result.length > 0
      ? `The ${outcome.result.length} best moves for ${colourName(sideToMove(state.game))}, best in red.`
      : `${state.descriptor.name} reported no candidate.`,
  );
}

// The candidates of the last complete round with those the round under way
// has found so far (a cell once, the deeper report counting).
function mergeCandidates(completed, found) {
  const byCell = new Map();
  for (const c of completed || []) byCell.set(`${c.x},${c.y}`, c);
  for (const c of found) byCell.set(`${c.x},${c.y}`, c);
  return rankCandidates([...byCell.values()]);
}

// The analysis: n-best rounds at depth 1, 2, 3 ... with the turn's time
// unbounded, each round's candidates searched alike, until Stop.
function analyseLive() {
  if (state.busy === 'analysis') stopEngine();
  else startAnalysis();
}

function startAnalysis() {
  const descriptor = state.descriptor;
  if (state.busy !== 'idle' || !descriptor || !descriptor.nbest || !descriptor.limits || isOver(state.game)) return;
  state.analysisRun = runAnalysis();
}

async function runAnalysis() {
  const generation = state.generation;
  const side = sideToMove(state.game);
  const ply = state.cursor;
  const game = state.game;
  state.shown = null;
  state.best = null;
  state.completed = null;
  let rounds = 0;
  let failed = false;
  for (let depth = 1; depth <= MaxAnalysisDepth; depth++) {
    state.analysisDepth = depth;
    state.roundFound = [];
    const limits = { turnMs: UnlimitedMs, maxDepth: depth, maxNodes: 0, matchMs: 0 };
    const outcome = await withEngine(
      'analysis',
      depth === 1 ? `${state.descriptor.name} is analysing the position until you stop it…` : null,
      (manager) => manager.candidates(game, CandidateCount, limits, () => !state.stopRequested),
    );
    if (generation !== state.generation) return;
    if (!outcome) {
      failed = true;
      break;
    }
    const round = outcome.result;
    const stopped = state.stopRequested;
    state.candidates = mergeCandidates(state.completed, round);
    if (!stopped && round.length > 0) {
      state.completed = round;
      rounds = depth;
      state.evals[ply] = blackChance(round[0].score, side);
    }
    ui.thinkingText.textContent = thinkingLine();
    render();
    if (stopped || round.length === 0 || round.every((c) => isProven(c.score))) break;
  }
  if (failed) return;
  const best = state.candidates && state.candidates[0];
  settled(
    best
      ? `Analysis of ${colourName(side)}'s move, ${rounds} rounds: best ${name(best)} (${best.score.text}${best.depth === undefined ? '' : `, depth ${best.depth}`}).`
      : `${state.descriptor.name} reported no candidate.`,
  );
}

// Ends the analysis under way and waits for it; true when there was one.
// Another change of position may start a new one meanwhile: that one ends
// too.
async function haltAnalysis() {
  let halted = false;
  while (state.busy === 'analysis') {
    halted = true;
    stopEngine();
    await state.analysisRun;
  }
  return halted;
}

// ---- The player's moves ------------------------------------------------------

function needsConfirmation(pointer) {
  const mode = ui.confirm.value;
  return mode === 'always' || (mode === 'touch' && pointer === 'touch');
}

async function clickCell(x, y, pointer = 'mouse') {
  if (state.busy === 'analysis') {
    if (moveProblem(state.game, x, y) || isForbidden(x, y)) return refuseMove(x, y);
    if (needsConfirmation(pointer) && !samePoint(state.pending, { x, y })) return propose(x, y);
    await haltAnalysis();
    if (moveProblem(state.game, x, y)) return refuseMove(x, y);
    playHere(x, y, false);
    startAnalysis();
    return;
  }
  if (state.busy !== 'idle') {
    const d = state.descriptor;
    setStatus(`Not now: ${d ? d.name : 'the engine'} is busy; wait for it${d && d.stop ? ' or press Stop' : ''}.`, 'refused');
    return;
  }
  if (moveProblem(state.game, x, y) || isForbidden(x, y)) return refuseMove(x, y);
  if (needsConfirmation(pointer) && !samePoint(state.pending, { x, y })) return propose(x, y);
  playHere(x, y, true);
}

const samePoint = (a, b) => a && b && a.x === b.x && a.y === b.y;

function refuseMove(x, y) {
  const problem = moveProblem(state.game, x, y);
  const reason = problem || `${name({ x, y })} is a forbidden point for Black under renju`;
  setStatus(`Not played: ${reason}.`, 'refused');
}

// A touch puts the stone down for a look first: a second tap on it or
// Place plays it, a tap elsewhere moves it.
function propose(x, y) {
  state.pending = { x, y };
  render();
  setStatus(`${colourName(sideToMove(state.game))} at ${name({ x, y })}: tap it again or press Place to play, Cancel to take it away.`);
}

function playHere(x, y, thenNext) {
  appendMove(x, y, ticks() - state.turnStarted);
  settled();
  if (thenNext) nextStep();
}

async function undo() {
  if (state.busy !== 'idle' || state.cursor === 0) return;
  // From the position shown: the moves after it go first.
  if (!atLineEnd()) {
    state.line.length = state.cursor;
    state.lineResult = null;
  }
  // Against an engine, back to the same side's turn: its reply and the move
  // before it; one move when the engine's turn is next (its reply never
  // came) or nobody plays against the engine. Back at the engine's turn (its
  // opening move taken back) the engine moves again.
  const engineSide = engineColour();
  const count = state.descriptor && engineSide !== null && engineSide !== sideToMove(state.game) ? 2 : 1;
  const removed = state.line.splice(Math.max(0, state.line.length - count)).reverse();
  state.evals.length = Math.min(state.evals.length, state.line.length + 1);
  state.lineResult = null;
  showPosition(state.line.length);
  const outcome = await withEngine('takeback', 'Taking back…', (manager) => manager.takeBack(state.game, removed));
  if (!outcome) return;
  settled(`Took back ${removed.map(name).join(' and ')}. ${describePosition()}`);
  nextStep();
}

// ---- Navigation ----------------------------------------------------------------

async function goTo(ply) {
  const target = Math.max(0, Math.min(ply, state.line.length));
  // Steps taken while an analysis ends count from where the last one goes.
  state.navTarget = target;
  const analysing = await haltAnalysis();
  if (state.navTarget !== target) return;
  state.navTarget = null;
  if (state.busy !== 'idle') {
    setStatus('Not now: the engine is busy; wait for it or press Stop.', 'refused');
    return;
  }
  if (target !== state.cursor) {
    showPosition(target);
    settled();
  }
  if (analysing) startAnalysis();
  else refreshForbidden();
}

const stepBy = (delta) => goTo((state.navTarget ?? state.cursor) + delta);

// ---- Games and records ------------------------------------------------------

function resetGame(size, rule) {
  state.line = [];
  state.cursor = 0;
  state.lineResult = null;
  state.evals = [];
  state.game = newGame(size, rule);
  state.candidates = null;
  state.forbidden = null;
  state.forbiddenFor = null;
  state.shown = null;
  state.best = null;
  state.pending = null;
  const matchMs = Number(ui.clock.value);
  state.clocks = matchMs > 0 ? createClocks(matchMs) : null;
  runClocks();
}

function startNewGame(text) {
  state.generation++;
  if (state.manager) state.manager.close();
  state.manager = state.descriptor
    ? createManager(state.descriptor, { onLine: appendLog, onMessage: onEngineMessage })
    : null;
  resetGame(Number(ui.size.value), Number(ui.rule.value));
  settled(text || `New game. ${describePosition()}`);
  nextStep();
}

// A loaded record becomes the game's line, its last position shown.
function loadGame(game, times, what) {
  const range = state.descriptor && state.descriptor.sizeRange;
  if (range && (game.size < range[0] || game.size > range[1])) {
    setStatus(`Not loaded: ${state.descriptor.name} does not play ${game.size} × ${game.size}. The game on the board is kept.`, 'refused');
    return;
  }
  if (String(game.size) !== ui.size.value) {
    if (![...ui.size.options].some((o) => o.value === String(game.size))) ui.size.add(new Option(`${game.size} × ${game.size}`, String(game.size)));
    ui.size.value = String(game.size);
  }
  resetGame(game.size, game.rule);
  state.line = game.moves.map((m, i) => ({ x: m.x, y: m.y, ms: times[i] || 0 }));
  showPosition(state.line.length);
  if (state.manager) state.manager.forget();
  settled(`Loaded ${what}. ${describePosition()}`);
  nextStep();
}

function loadMoves() {
  if (state.busy !== 'idle') return;
  const text = ui.moves.value;
  if (/^\s*Piskvorky/i.test(text)) {
    loadPsqText(text);
    return;
  }
  const parsed = parseMoveList(text, Number(ui.size.value), Number(ui.rule.value));
  if (parsed.error) {
    setStatus(`${describeListError(parsed.error)} The game on the board is kept.`, 'refused');
    return;
  }
  loadGame(parsed.game, [], `${parsed.game.moves.length} moves`);
}

function loadPsqText(text) {
  const parsed = parsePsq(text, Number(ui.rule.value));
  if (parsed.error) {
    setStatus(`${describePsqError(parsed.error)} The game on the board is kept.`, 'refused');
    return;
  }
  loadGame(parsed.game, parsed.times, `a .psq record of ${parsed.game.moves.length} moves`);
}

function lineGame() {
  return gameFromMoves(state.game.size, state.game.rule, state.line);
}

function copyMoves() {
  const text = formatMoveList(lineGame());
  ui.moves.value = text;
  ui.moves.select();
  if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  setNotice(`Copied ${state.line.length} moves (also in the box below).`);
}

function download(blob, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function exportPsq() {
  const text = formatPsq(lineGame(), state.line.map((m) => m.ms));
  ui.moves.value = text;
  download(new Blob([text], { type: 'text/plain' }), 'zelvora-game.psq');
  setNotice(`Saved ${state.line.length} moves as zelvora-game.psq (also in the box below).`);
}

async function importPsq() {
  const file = ui.importPsq.files[0];
  ui.importPsq.value = '';
  if (!file || state.busy !== 'idle') return;
  const text = await file.text();
  ui.moves.value = text;
  loadPsqText(text);
}

async function savePicture() {
  try {
    download(await boardPicture(ui.board), 'zelvora-board.png');
    setNotice('Saved the board as zelvora-board.png.');
  } catch (error) {
    setNotice(`No picture: ${error.message}.`);
  }
}

function applyEngineChoice() {
  state.descriptor = state.engines.find((e) => e.id === ui.engine.value) || null;
  const descriptor = state.descriptor;
  for (const option of ui.size.options) {
    const size = Number(option.value);
    const allowed = !descriptor || (size >= descriptor.sizeRange[0] && size <= descriptor.sizeRange[1]);
    option.disabled = !allowed;
    option.textContent = `${size} × ${size}${allowed ? '' : ` (not with ${descriptor.name})`}`;
  }
  if (ui.size.selectedOptions[0].disabled) ui.size.value = String(descriptor.sizes[descriptor.sizes.length - 1]);
  for (const option of ui.rule.options) {
    const allowed = !descriptor || descriptor.rules.includes(Number(option.value));
    option.disabled = !allowed;
    option.dataset.name = option.dataset.name || option.textContent;
    option.textContent = `${option.dataset.name}${allowed ? '' : ` (not with ${descriptor.name})`}`;
  }
  if (ui.rule.selectedOptions[0].disabled) ui.rule.value = String(descriptor.rules[0]);
  ui.engineNote.textContent = descriptor ? `${descriptor.name} ${descriptor.note}.` : 'No engine: two players on one board.';
  ui.analysisNote.textContent =
    descriptor && descriptor.nbest
      ? 'Scores from the engine, from the side to move’s point of view; d is the depth each was searched to, grey a candidate searched less deep than the rest.'
      : `Needs an engine that answers YXNBEST (Zelvora Plus)${descriptor ? `; ${descriptor.name} does not` : ''}.`;
  applyRuleNote();
}

function applyRuleNote() {
  ui.ruleNote.textContent = RuleNotes[ui.rule.value] || '';
}

// ---- Input ---------------------------------------------------------------------

function moveKeyCursor(dx, dy) {
  const size = state.game.size;
  const last = state.game.moves.at(-1);
  const from = state.keyCursor || last || { x: Math.floor(size / 2), y: Math.floor(size / 2) };
  state.keyCursor = state.keyCursor
    ? { x: Math.max(0, Math.min(size - 1, from.x + dx)), y: Math.max(0, Math.min(size - 1, from.y + dy)) }
    : from;
  renderBoardOnly();
  const cell = state.keyCursor;
  setNotice(describeCell(cell.x, cell.y));
}

function describeCell(x, y) {
  const node = ui.board.querySelector(`[data-cell="${x},${y}"]`);
  return node ? node.getAttribute('aria-label') : '';
}

const Arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function onBoardKey(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  if (Arrows[event.key]) {
    moveKeyCursor(...Arrows[event.key]);
  } else if (event.key === 'Enter' || event.key === ' ') {
    if (!state.keyCursor) moveKeyCursor(0, 0);
    else clickCell(state.keyCursor.x, state.keyCursor.y, 'keyboard');
  } else if (event.key === 'Escape') {
    if (state.pending) cancelPending();
    else stopEngine();
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}

function onPageKey(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const target = event.target;
  if (target && target.closest && target.closest('input, select, textarea, #board')) return;
  const steps = {
    ArrowLeft: () => stepBy(-1),
    ArrowRight: () => stepBy(1),
    Home: () => goTo(0),
    End: () => goTo(state.line.length),
    Escape: () => (ui.logDrawer.hidden ? stopEngine() : toggleLog(false)),
  };
  if (!steps[event.key]) return;
  event.preventDefault();
  steps[event.key]();
}

function cancelPending() {
  state.pending = null;
  settled();
}

function toggleLog(open = ui.logDrawer.hidden) {
  ui.logDrawer.hidden = !open;
  ui.openLog.setAttribute('aria-expanded', String(open));
  if (open) ui.log.scrollTop = ui.log.scrollHeight;
}

function toggleZoom() {
  const zoomed = ui.boardFrame.classList.toggle('zoomed');
  ui.zoom.setAttribute('aria-pressed', String(zoomed));
  renderBoardOnly();
  if (zoomed) {
    // The last stone, else the centre, in the middle of the frame.
    const size = state.game.size;
    const focus = state.game.moves.at(-1) || { x: size / 2, y: size / 2 };
    const scale = ui.board.getBoundingClientRect().width / size;
    ui.boardFrame.scrollLeft = focus.x * scale - ui.boardFrame.clientWidth / 2;
    ui.boardFrame.scrollTop = focus.y * scale - ui.boardFrame.clientHeight / 2;
  }
}

function wire() {
  ui.board.addEventListener('pointerdown', (event) => (state.lastPointer = event.pointerType || 'mouse'));
  ui.board.addEventListener('click', (event) => {
    const target = event.target.closest('[data-cell]');
    if (!target) return;
    const [x, y] = target.dataset.cell.split(',').map(Number);
    const pointer = event.pointerType || state.lastPointer;
    if (pointer !== 'touch') state.keyCursor = null;
    clickCell(x, y, pointer);
  });
  ui.board.addEventListener('keydown', onBoardKey);
  document.addEventListener('keydown', onPageKey);
  ui.confirmMove.addEventListener('click', () => state.pending && clickCell(state.pending.x, state.pending.y, 'confirm'));
  ui.cancelMove.addEventListener('click', cancelPending);
  ui.newGame.addEventListener('click', () => startNewGame());
  ui.undo.addEventListener('click', undo);
  ui.engineMove.addEventListener('click', engineMove);
  ui.stop.addEventListener('click', stopEngine);
  ui.analyse.addEventListener('click', analyse);
  ui.analyseLive.addEventListener('click', analyseLive);
  ui.zoom.addEventListener('click', toggleZoom);
  ui.clearAnalysis.addEventListener('click', () => {
    state.candidates = null;
    render();
  });
  ui.first.addEventListener('click', () => goTo(0));
  ui.back.addEventListener('click', () => stepBy(-1));
  ui.forward.addEventListener('click', () => stepBy(1));
  ui.last.addEventListener('click', () => goTo(state.line.length));
  ui.moveList.addEventListener('click', (event) => {
    const button = event.target.closest('[data-ply]');
    if (button) goTo(Number(button.dataset.ply));
  });
  ui.evalGraph.addEventListener('click', (event) => {
    const box = ui.evalGraph.getBoundingClientRect();
    goTo(plyAt((event.clientX - box.left) / box.width, state.line.length));
  });
  ui.engine.addEventListener('change', () => {
    applyEngineChoice();
    startNewGame();
  });
  ui.size.addEventListener('change', () => startNewGame());
  ui.rule.addEventListener('change', () => {
    applyRuleNote();
    startNewGame();
  });
  ui.clock.addEventListener('change', () => {
    if (state.line.length === 0) startNewGame();
    else setNotice('The clock applies from the next new game.');
  });
  ui.side.addEventListener('change', () => {
    if (state.busy === 'idle') {
      settled();
      nextStep();
    }
  });
  ui.numbers.addEventListener('change', render);
  ui.coords.addEventListener('change', render);
  ui.showPv.addEventListener('change', renderBoardOnly);
  ui.copy.addEventListener('click', copyMoves);
  ui.load.addEventListener('click', loadMoves);
  ui.exportPsq.addEventListener('click', exportPsq);
  ui.importPsq.addEventListener('change', importPsq);
  ui.savePng.addEventListener('click', savePicture);
  ui.openLog.addEventListener('click', () => toggleLog());
  ui.closeLog.addEventListener('click', () => toggleLog(false));
  setInterval(tickClocks, ClockRefreshMs);
}

async function main() {
  wire();
  render();
  state.engines = await availableEngines(EngineCatalogue);
  ui.engine.replaceChildren(
    ...state.engines.map((e) => new Option(e.name, e.id)),
    new Option('Nobody (two players)', 'none'),
  );
  applyEngineChoice();
  startNewGame(
    state.engines.length > 0
      ? undefined
      : 'No engine module found next to the page (scripts/build-web.sh builds them): two players on one board.',
  );
  document.body.dataset.ready = 'yes';
}

main();
