// The page as a manager: it tells the engine the game in protocol lines and
// reads its answers, as a tournament manager or a GUI would. It keeps track
// of what the engine's board holds, so that a move usually costs one TURN;
// when the engine's board no longer matches the page's (after an undo the
// engine cannot take back, a loaded list, a step back in the move list, a
// move asked for the other side) the engine gets the whole position again:
// START, then BOARD ... DONE.

import { colourOfMove, moveProblem, sideToMove } from './game.js';
import { openEngine, EngineFailure } from './engine_client.js';
import { classifyLine, collectCandidates, parseForbid } from './messages.js';

export class EngineRefusal extends Error {}

// The protocol's "no limit" for a time (timeout_turn of an analysis).
export const UnlimitedMs = 2147483647;

// The board lines of a position, from the side to move's point of view:
// owner 1 for its own stones, 2 for the opponent's, in the order of play.
export function boardLines(game) {
  const own = sideToMove(game);
  return game.moves.map((m, i) => `${m.x},${m.y},${colourOfMove(i) === own ? 1 : 2}`);
}

const key = (m) => `${m.x},${m.y}`;

// How many of `moves` the engine's board holds, in order, when it holds
// only those: -1 when it holds a stone the game has not.
function heldPrefix(held, moves) {
  if (held.length > moves.length) return -1;
  for (let i = 0; i < held.length; i++) if (held[i] !== key(moves[i])) return -1;
  return held.length;
}

export function createManager(descriptor, { onLine = () => {}, onMessage = () => {} } = {}) {
  let engine = null;
  // What the engine's board holds: the game's first moves `moves` (as
  // "x,y"), the engine's own colour `own` (null while it has not moved), or
  // null when it must be sent again. `yx` marks a board set by YXBOARD, on
  // which the engine is not told whose stones are whose for play.
  let sync = null;
  // The INFO values the engine holds, so that each goes out when it changes.
  let info = null;

  const open = () => {
    engine = openEngine(descriptor, {
      onLine: (direction, line) => {
        onLine(direction, line);
        if (direction === '<') {
          const reply = classifyLine(line);
          if (reply.kind === 'message') onMessage(reply.text);
        }
      },
    });
    sync = null;
    // An engine starts with no depth or node limit.
    info = { max_depth: 0, max_node: 0 };
    onLine('#', `${descriptor.name} started`);
  };

  const send = async (line) => {
    try {
      return await engine.command(line);
    } catch (error) {
      // A broken engine is dropped; the next request opens a fresh one.
      if (engine) engine.close();
      engine = null;
      throw error;
    }
  };

  const setInfo = async (name, value) => {
    if (info[name] === value) return;
    await send(`INFO ${name} ${value}`);
    info[name] = value;
  };

  // The replies of a command that must answer OK (START, TAKEBACK).
  const expectOk = async (line) => {
    const { lines } = await send(line);
    const answers = lines.map(classifyLine).filter((r) => r.kind !== 'message' && r.kind !== 'debug');
    if (answers.length === 1 && answers[0].kind === 'ok') return true;
    return answers.length > 0 ? answers[0].text : 'no answer';
  };

  // A new game on the engine's board; `matchMs` is the match time (0 for
  // none), which the protocol gives at the start.
  const start = async (game, matchMs) => {
    if (!engine) open();
    const answer = await expectOk(`START ${game.size}`);
    if (answer !== true) {
      sync = null;
      throw new EngineRefusal(`${descriptor.name} refused START ${game.size}: ${answer}`);
    }
    sync = { size: game.size, moves: [], own: null, yx: false };
    info.timeout_match = undefined;
    info.rule = undefined;
    await setInfo('timeout_match', matchMs);
    await setInfo('rule', game.rule);
    if (descriptor.details) await setInfo('show_detail', 1);
  };

  // A game on the engine's board of the game's size.
  const ready = async (game, matchMs) => {
    if (!engine || !sync || sync.size !== game.size) await start(game, matchMs);
  };

  // The lines that bring the engine's board to the game and ask for a move.
  const moveRequest = async (game, matchMs) => {
    const n = game.moves.length;
    const side = sideToMove(game);
    const held = sync && !sync.yx ? heldPrefix(sync.moves, game.moves) : -1;
    const fresh = held === 0 && sync.own === null;
    if (n === 0 && fresh) return ['BEGIN'];
    if (held === n - 1 && n >= 1 && (sync.own === side || (sync.own === null && held === 0))) {
      const last = game.moves[n - 1];
      return [`TURN ${last.x},${last.y}`];
    }
    if (!fresh) await start(game, matchMs);
    return ['BOARD', ...boardLines(game), 'DONE'];
  };

  // Sets the engine's board to `game` by YXBOARD, unless it holds it.
  const yxBoard = async (game, matchMs) => {
    await ready(game, matchMs);
    if (sync && sync.yx && heldPrefix(sync.moves, game.moves) === game.moves.length) return;
    await send('YXBOARD');
    for (const line of boardLines(game)) await send(line);
    await send('DONE');
    sync = { size: game.size, moves: game.moves.map(key), own: null, yx: true };
  };

  return {
    descriptor,

    // The engine's move for the side to move in `game`: { x, y, report },
    // `report` the text of the last MESSAGE line before the move. `limits`:
    // turnMs (INFO timeout_turn), maxNodes (INFO max_node, 0 for none),
    // matchMs and leftMs for a game on the clock (INFO timeout_match and
    // time_left; matchMs 0 for none). Throws an EngineRefusal when the
    // engine answers no legal move, an EngineFailure when it breaks down.
    async requestMove(game, { turnMs, maxNodes = 0, matchMs = 0, leftMs = null }) {
      await ready(game, matchMs);
      await setInfo('timeout_turn', turnMs);
      await setInfo('max_depth', 0);
      await setInfo('max_node', maxNodes);
      const lines = await moveRequest(game, matchMs);
      await setInfo('timeout_match', matchMs);
      if (matchMs > 0 && leftMs !== null) await setInfo('time_left', Math.max(0, Math.round(leftMs)));
      let replies = [];
      for (const line of lines) replies = (await send(line)).lines;
      const classified = replies.map(classifyLine);
      const answers = classified.filter((r) => r.kind !== 'message' && r.kind !== 'debug');
      const messages = classified.filter((r) => r.kind === 'message').map((r) => r.text);
      const move = answers.find((r) => r.kind === 'move');
      sync = null;
      if (!move) {
        const said = answers.length > 0 ? answers.map((r) => r.text).join(' / ') : 'nothing';
        throw new EngineRefusal(`${descriptor.name} answered ${lines[lines.length - 1]} with ${said}`);
      }
      const problem = moveProblem(game, move.x, move.y);
      if (problem) throw new EngineRefusal(`${descriptor.name} played ${move.text}, but ${problem}`);
      sync = { size: game.size, moves: [...game.moves.map(key), key(move)], own: sideToMove(game), yx: false };
      return { x: move.x, y: move.y, messages };
    },

    // After the page has taken back `removed` moves (the latest first) of
    // `game`: an engine that speaks TAKEBACK removes those it holds; any other
    // gets the position anew with its next request.
    async takeBack(game, removed) {
      if (!engine || !sync || sync.yx) return;
      if (!descriptor.takeback) {
        sync = null;
        return;
      }
      for (const move of removed) {
        // Only the engine's latest stone can go.
        if (sync.moves.length === 0 || sync.moves[sync.moves.length - 1] !== key(move)) continue;
        if ((await expectOk(`TAKEBACK ${move.x},${move.y}`)) !== true) {
          sync = null;
          return;
        }
        sync.moves.pop();
      }
      if (heldPrefix(sync.moves, game.moves) < 0) sync = null;
      else if (sync.moves.length === 0) sync.own = null;
    },

    // The n best moves for the side to move, as the engine reports them in
    // MESSAGE lines: [{ x, y, score, rank, depth }], as rankCandidates
    // orders them. `limits`: turnMs, maxDepth and maxNodes (0 for none).
    // `mayStart` is asked just before YXNBEST goes out; false leaves it out
    // (a Stop came meanwhile) and gives no candidate.
    async candidates(game, count, { turnMs, maxDepth = 0, maxNodes = 0, matchMs = 0 }, mayStart = () => true) {
      await ready(game, matchMs);
      await setInfo('timeout_match', matchMs);
      await setInfo('timeout_turn', turnMs);
      await setInfo('max_depth', maxDepth);
      await setInfo('max_node', maxNodes);
      await yxBoard(game, matchMs);
      if (!mayStart()) return [];
      const { lines } = await send(`YXNBEST ${count}`);
      const messages = lines.map(classifyLine).filter((r) => r.kind === 'message');
      return collectCandidates(messages.map((r) => r.text));
    },

    // Black's forbidden points in `game` under renju, from YXSHOWFORBID:
    // [{ x, y }].
    async forbidden(game, matchMs = 0) {
      const held = sync && heldPrefix(sync.moves, game.moves) === game.moves.length;
      if (!held) await yxBoard(game, matchMs);
      const { lines } = await send('YXSHOWFORBID');
      for (const line of lines) {
        const points = parseForbid(line);
        if (points) return points;
      }
      return [];
    },

    stop() {
      if (engine) engine.interrupt('YXSTOP');
    },

    // The engine's board no longer follows the page's game.
    forget() {
      sync = null;
    },

    close() {
      if (engine) engine.close();
      engine = null;
    },
  };
}

export { EngineFailure };
