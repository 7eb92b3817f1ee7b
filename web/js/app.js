// The page: settings, the board, the buttons and the conversation with the
// engine. It draws, keeps the game, checks clicks against the board and
// speaks protocol lines through the manager; what to play is the engine's.

import {
  colourName,
  describeListError,
  describeResult,
  formatMoveList,
  isOver,
  moveProblem,
  newGame,
  parseMoveList,
  playMove,
  sideToMove,
  takeBack,
  Black,
  White,
} from './game.js';
import { boardPicture, renderBoard } from './board_view.js';
import { availableEngines, EngineCatalogue } from './engines.js';
import { createManager, EngineRefusal } from './manager.js';
import { describeReport, parseCandidate, parseRealtimeBest, parseSearchReport } from './messages.js';

const CandidateCount = 5;
const LogLineLimit = 4000;

const $ = (id) => document.getElementById(id);
const ui = {
  board: $('board'),
  status: $('status'),
  thinking: $('thinking'),
  thinkingText: $('thinking-text'),
  report: $('report'),
  reportDepth: $('report-depth'),
  reportEvaluation: $('report-evaluation'),
  reportPv: $('report-pv'),
  engine: $('engine'),
  engineNote: $('engine-note'),
  side: $('side'),
  size: $('size'),
  rule: $('rule'),
  time: $('time'),
  numbers: $('numbers'),
  newGame: $('new-game'),
  undo: $('undo'),
  engineMove: $('engine-move'),
  stop: $('stop'),
  analyse: $('analyse'),
  clearAnalysis: $('clear-analysis'),
  analysisNote: $('analysis-note'),
  candidates: $('candidates'),
  moves: $('moves'),
  copy: $('copy'),
  load: $('load'),
  savePng: $('save-png'),
  log: $('log'),
};

const state = {
  engines: [],
  descriptor: null,
  manager: null,
  game: newGame(20),
  // 'idle', or what the engine is busy with: 'move', 'analysis', 'takeback'.
  busy: 'idle',
  // Bumped by a new game: answers to an older game's requests are dropped.
  generation: 0,
  candidates: null,
  logLines: [],
};

function setStatus(text, kind = 'info') {
  ui.status.textContent = text;
  ui.status.dataset.kind = kind;
}

function appendLog(direction, line) {
  state.logLines.push(`${direction} ${line}`);
  if (state.logLines.length > LogLineLimit) state.logLines.splice(0, state.logLines.length - LogLineLimit);
  ui.log.textContent = state.logLines.join('\n');
  ui.log.scrollTop = ui.log.scrollHeight;
}

function showReport(text) {
  const best = parseRealtimeBest(text);
  if (best && state.busy === 'move') {
    ui.thinkingText.textContent = `${state.descriptor.name} is thinking: best so far ${best.x},${best.y}`;
    return;
  }
  // An n-best search reports candidates, for the heat map and the list; the
  // panel keeps the report of the last move.
  if (state.busy === 'analysis') {
    const candidate = parseCandidate(text);
    if (candidate) ui.thinkingText.textContent = `${state.descriptor.name}: ${candidate.x},${candidate.y} ${candidate.score.text}`;
    return;
  }
  const report = parseSearchReport(text);
  if (!report) return;
  ui.report.hidden = false;
  ui.reportDepth.textContent = report.depth ?? '–';
  ui.reportEvaluation.textContent = report.evaluation ? report.evaluation.text : '–';
  ui.reportPv.textContent = report.pv.length > 0 ? report.pv.map((m) => `${m.x},${m.y}`).join(' ') : '–';
  ui.thinkingText.textContent = `${state.descriptor.name}: ${describeReport(report)}`;
}

function engineColour() {
  if (ui.side.value === 'black') return Black;
  if (ui.side.value === 'white') return White;
  return null;
}

function turnMs() {
  return Number(ui.time.value);
}

function render() {
  renderBoard(ui.board, { game: state.game, showNumbers: ui.numbers.checked, candidates: state.candidates });
  const descriptor = state.descriptor;
  const idle = state.busy === 'idle';
  document.body.dataset.thinking = state.busy === 'idle' ? 'no' : state.busy;
  ui.thinking.hidden = idle;
  ui.undo.disabled = !idle || state.game.moves.length === 0;
  ui.engineMove.disabled = !idle || !descriptor || isOver(state.game);
  ui.stop.disabled = idle || !descriptor || !descriptor.stop;
  ui.analyse.disabled = !idle || !descriptor || !descriptor.nbest || isOver(state.game);
  ui.clearAnalysis.disabled = !state.candidates;
  ui.load.disabled = !idle;
  ui.candidates.replaceChildren(
    ...(state.candidates || []).map((c) => {
      const item = document.createElement('li');
      item.textContent = `${c.x},${c.y}  ${c.score.text}`;
      return item;
    }),
  );
}

// What the status line says when nothing else is going on.
function describePosition() {
  const game = state.game;
  if (isOver(game)) return `Game over: ${describeResult(game.result)}.`;
  const side = colourName(sideToMove(game));
  const engineSide = engineColour();
  if (state.descriptor && engineSide === sideToMove(game)) return `${side} to move: the engine's turn.`;
  return `${side} to move: your turn — click an empty point.`;
}

function settled(text = describePosition(), kind = 'info') {
  state.busy = 'idle';
  render();
  setStatus(text, kind);
}

// Runs an exchange with the engine; its result is dropped when a new game
// has begun meanwhile. Returns undefined then, or when the engine failed.
async function withEngine(busy, message, exchange) {
  const generation = state.generation;
  state.busy = busy;
  ui.thinkingText.textContent = message;
  render();
  setStatus(message);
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

async function engineMove() {
  if (!state.descriptor || state.busy !== 'idle' || isOver(state.game)) return;
  const side = colourName(sideToMove(state.game));
  ui.report.hidden = true;
  const outcome = await withEngine(
    'move',
    `${state.descriptor.name} is thinking for ${side} (${turnMs() / 1000} s a move)…`,
    (manager) => manager.requestMove(state.game, turnMs()),
  );
  if (!outcome) return;
  playMove(state.game, outcome.result.x, outcome.result.y);
  state.candidates = null;
  settled(`${state.descriptor.name} played ${outcome.result.x},${outcome.result.y}. ${describePosition()}`);
  maybeEngineMove();
}

function maybeEngineMove() {
  if (state.descriptor && !isOver(state.game) && engineColour() === sideToMove(state.game)) engineMove();
}

function clickCell(x, y) {
  if (state.busy !== 'idle') {
    setStatus(`Not now: ${state.descriptor ? state.descriptor.name : 'the engine'} is busy; wait for it${state.descriptor && state.descriptor.stop ? ' or press Stop' : ''}.`, 'refused');
    return;
  }
  const problem = moveProblem(state.game, x, y);
  if (problem) {
    setStatus(`Not played: ${problem}.`, 'refused');
    return;
  }
  playMove(state.game, x, y);
  state.candidates = null;
  settled();
  maybeEngineMove();
}

async function undo() {
  if (state.busy !== 'idle' || state.game.moves.length === 0) return;
  // Against an engine, back to the same side's turn: its reply and the move
  // before it; one move when the engine's turn is next (its reply never
  // came) or nobody plays against the engine.
  const engineSide = engineColour();
  const count = state.descriptor && engineSide !== null && engineSide !== sideToMove(state.game) ? 2 : 1;
  const removed = takeBack(state.game, count);
  state.candidates = null;
  const outcome = await withEngine('takeback', 'Taking back…', (manager) => manager.takeBack(state.game, removed));
  if (!outcome) return;
  settled(`Took back ${removed.map((m) => `${m.x},${m.y}`).join(' and ')}. ${describePosition()}`);
}

async function analyse() {
  if (state.busy !== 'idle' || !state.descriptor || !state.descriptor.nbest || isOver(state.game)) return;
  const outcome = await withEngine(
    'analysis',
    `${state.descriptor.name} is looking for the ${CandidateCount} best moves…`,
    (manager) => manager.candidates(state.game, CandidateCount, turnMs()),
  );
  if (!outcome) return;
  state.candidates = outcome.result;
  settled(
    outcome.result.length > 0
      ? `The ${outcome.result.length} best moves for ${colourName(sideToMove(state.game))}, best in red.`
      : `${state.descriptor.name} reported no candidate.`,
  );
}

function startNewGame(text) {
  state.generation++;
  if (state.manager) state.manager.close();
  state.manager = state.descriptor
    ? createManager(state.descriptor, { onLine: appendLog, onMessage: showReport })
    : null;
  state.game = newGame(Number(ui.size.value), Number(ui.rule.value));
  state.candidates = null;
  ui.report.hidden = true;
  settled(text || `New game. ${describePosition()}`);
  maybeEngineMove();
}

function applyEngineChoice() {
  state.descriptor = state.engines.find((e) => e.id === ui.engine.value) || null;
  const descriptor = state.descriptor;
  for (const option of ui.size.options) {
    const allowed = !descriptor || descriptor.sizes.includes(Number(option.value));
    option.disabled = !allowed;
    option.textContent = `${option.value} × ${option.value}${allowed ? '' : ` (not with ${descriptor.name})`}`;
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
      ? 'Scores from the engine, from the side to move’s point of view.'
      : `Needs an engine that answers YXNBEST (Zelvora Plus)${descriptor ? `; ${descriptor.name} does not` : ''}.`;
}

function copyMoves() {
  const text = formatMoveList(state.game);
  ui.moves.value = text;
  ui.moves.select();
  if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  setStatus(`Copied ${state.game.moves.length} moves (also in the box below).`);
}

function loadMoves() {
  if (state.busy !== 'idle') return;
  const parsed = parseMoveList(ui.moves.value, Number(ui.size.value), Number(ui.rule.value));
  if (parsed.error) {
    setStatus(`${describeListError(parsed.error)} The game on the board is kept.`, 'refused');
    return;
  }
  state.game = parsed.game;
  state.candidates = null;
  if (state.manager) state.manager.forget();
  settled(`Loaded ${parsed.game.moves.length} moves. ${describePosition()}`);
  maybeEngineMove();
}

async function savePicture() {
  try {
    const blob = await boardPicture(ui.board);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'zelvora-board.png';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    setStatus('Saved the board as zelvora-board.png.');
  } catch (error) {
    setStatus(`No picture: ${error.message}.`, 'error');
  }
}

function wire() {
  ui.board.addEventListener('click', (event) => {
    const target = event.target.closest('[data-cell]');
    if (!target) return;
    const [x, y] = target.dataset.cell.split(',').map(Number);
    clickCell(x, y);
  });
  ui.newGame.addEventListener('click', () => startNewGame());
  ui.undo.addEventListener('click', undo);
  ui.engineMove.addEventListener('click', engineMove);
  ui.stop.addEventListener('click', () => {
    if (state.manager) state.manager.stop();
    setStatus('Asked the engine to stop and answer now…');
  });
  ui.analyse.addEventListener('click', analyse);
  ui.clearAnalysis.addEventListener('click', () => {
    state.candidates = null;
    render();
  });
  ui.engine.addEventListener('change', () => {
    applyEngineChoice();
    startNewGame();
  });
  ui.size.addEventListener('change', () => startNewGame());
  ui.rule.addEventListener('change', () => startNewGame());
  ui.side.addEventListener('change', () => {
    if (state.busy === 'idle') {
      settled();
      maybeEngineMove();
    }
  });
  ui.numbers.addEventListener('change', render);
  ui.copy.addEventListener('click', copyMoves);
  ui.load.addEventListener('click', loadMoves);
  ui.savePng.addEventListener('click', savePicture);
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
