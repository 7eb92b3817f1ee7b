// The page as a manager: it tells the engine the game in protocol lines and
// reads its answers, as a tournament manager or a GUI would. It keeps track
// of what the engine's board holds, so that a move usually costs one TURN;
// when the engine's board no longer matches the page's (after an undo the
// engine cannot take back, a loaded list, a move asked for the other side)
// the engine gets the whole position again: START, then BOARD ... DONE.

import { colourOfMove, moveProblem, sideToMove } from './game.js';
import { openEngine, EngineFailure } from './engine_client.js';
import { classifyLine, collectCandidates } from './messages.js';

export class EngineRefusal extends Error {}

// The board lines of a position, from the side to move's point of view:
// owner 1 for its own stones, 2 for the opponent's, in the order of play.
export function boardLines(game) {
  const own = sideToMove(game);
  return game.moves.map((m, i) => `${m.x},${m.y},${colourOfMove(i) === own ? 1 : 2}`);
}

export function createManager(descriptor, { onLine = () => {}, onMessage = () => {} } = {}) {
  let engine = null;
  // What the engine's board holds: `known` moves of the page's game, the
  // engine's own stones of colour `own` (null while it has not moved); known
  // is -1 when the board must be sent again.
  let sync = null;
  let sentTurnMs = null;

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
    sync = { size: null, known: -1, own: null };
    sentTurnMs = null;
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

  // The replies of a command that must answer OK (START, TAKEBACK).
  const expectOk = async (line) => {
    const { lines } = await send(line);
    const answers = lines.map(classifyLine).filter((r) => r.kind !== 'message' && r.kind !== 'debug');
    if (answers.length === 1 && answers[0].kind === 'ok') return true;
    return answers.length > 0 ? answers[0].text : 'no answer';
  };

  const start = async (game) => {
    if (!engine) open();
    const answer = await expectOk(`START ${game.size}`);
    if (answer !== true) {
      sync.known = -1;
      throw new EngineRefusal(`${descriptor.name} refused START ${game.size}: ${answer}`);
    }
    sync = { size: game.size, known: 0, own: null };
    // Never answered: the match has no clock of its own, and the rule.
    await send('INFO timeout_match 0');
    await send(`INFO rule ${game.rule}`);
    if (descriptor.details) await send('INFO show_detail 1');
  };

  const setTurnTime = async (turnMs) => {
    if (sentTurnMs === turnMs) return;
    await send(`INFO timeout_turn ${turnMs}`);
    sentTurnMs = turnMs;
  };

  // The lines that bring the engine's board to the game and ask for a move.
  const moveRequest = async (game) => {
    const n = game.moves.length;
    const side = sideToMove(game);
    const fresh = sync && sync.size === game.size && sync.known === 0 && sync.own === null;
    if (n === 0 && fresh) return ['BEGIN'];
    const inStep = sync && sync.size === game.size && sync.known === n - 1 && n >= 1;
    if (inStep && (sync.own === side || (sync.own === null && sync.known === 0))) {
      const last = game.moves[n - 1];
      return [`TURN ${last.x},${last.y}`];
    }
    if (!fresh) await start(game);
    return ['BOARD', ...boardLines(game), 'DONE'];
  };

  return {
    descriptor,

    // The engine's move for the side to move in `game`: { x, y }. Throws an
    // EngineRefusal when the engine answers no legal move, an EngineFailure
    // when it breaks down.
    async requestMove(game, turnMs) {
      if (!engine || sync.size !== game.size) await start(game);
      await setTurnTime(turnMs);
      const lines = await moveRequest(game);
      let replies = [];
      for (const line of lines) replies = (await send(line)).lines;
      const answers = replies.map(classifyLine).filter((r) => r.kind !== 'message' && r.kind !== 'debug');
      const move = answers.find((r) => r.kind === 'move');
      sync.known = -1;
      if (!move) {
        const said = answers.length > 0 ? answers.map((r) => r.text).join(' / ') : 'nothing';
        throw new EngineRefusal(`${descriptor.name} answered ${lines[lines.length - 1]} with ${said}`);
      }
      const problem = moveProblem(game, move.x, move.y);
      if (problem) throw new EngineRefusal(`${descriptor.name} played ${move.text}, but ${problem}`);
      sync = { size: game.size, known: game.moves.length + 1, own: sideToMove(game) };
      return { x: move.x, y: move.y };
    },

    // After the page has taken back `removed` moves (the latest first) of
    // `game`: an engine that speaks TAKEBACK removes those it holds; any other
    // gets the position anew with its next request.
    async takeBack(game, removed) {
      if (!engine || sync.known < 0) return;
      if (!descriptor.takeback) {
        sync.known = -1;
        return;
      }
      for (const [k, move] of removed.entries()) {
        const index = game.moves.length + removed.length - 1 - k;
        if (index >= sync.known) continue;
        if ((await expectOk(`TAKEBACK ${move.x},${move.y}`)) !== true) {
          sync.known = -1;
          return;
        }
        sync.known = index;
      }
      if (sync.known === 0) sync.own = null;
    },

    // The n best moves for the side to move, as the engine reports them in
    // MESSAGE lines: [{ x, y, score }], the best first.
    async candidates(game, count, turnMs) {
      await start(game);
      await setTurnTime(turnMs);
      await send('YXBOARD');
      for (const line of boardLines(game)) await send(line);
      await send('DONE');
      const { lines } = await send(`YXNBEST ${count}`);
      // Whether the engine keeps its answer on its board is its own affair.
      sync.known = -1;
      const messages = lines.map(classifyLine).filter((r) => r.kind === 'message');
      return collectCandidates(messages.map((r) => r.text));
    },

    stop() {
      if (engine) engine.interrupt('YXSTOP');
    },

    // The engine's board no longer follows the page's game.
    forget() {
      if (sync) sync.known = -1;
    },

    close() {
      if (engine) engine.close();
      engine = null;
    },
  };
}

export { EngineFailure };
