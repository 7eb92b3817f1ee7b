// The game as the page keeps it: the board size, the rule, the moves in the
// order of play, and whether someone has won. Protocol coordinates: x is the
// column from the left, y the row from the top, both from 0. Black moves
// first. The page judges only what a board shows (an empty cell, five in a
// row); every decision about what to play is the engine's.

export const Black = 0;
export const White = 1;

// The protocol's rule numbers the page knows: freestyle (five or more wins),
// standard (exactly five wins), renju (Black exactly five, White five or
// more; Black's forbidden points are the engine's to name) and caro (more
// than five wins, exactly five unless the other side's stones shut both
// ends; the edge shuts nothing).
export const RuleFreestyle = 0;
export const RuleExactFive = 1;
export const RuleRenju = 4;
export const RuleCaro = 8;

const Directions = [
  [1, 0],
  [0, 1],
  [1, 1],
  [1, -1],
];

export function colourName(colour) {
  return colour === Black ? 'Black' : 'White';
}

export function newGame(size, rule = RuleFreestyle) {
  return { size, rule, moves: [], cells: new Int16Array(size * size).fill(-1), result: null };
}

export function onBoard(game, x, y) {
  return Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < game.size && y < game.size;
}

// The index of the move that put a stone on (x, y), or -1 for an empty cell.
export function moveAt(game, x, y) {
  return game.cells[y * game.size + x];
}

export function colourOfMove(index) {
  return index % 2 === 0 ? Black : White;
}

export function sideToMove(game) {
  return colourOfMove(game.moves.length);
}

export function isOver(game) {
  return game.result !== null;
}

// Why (x, y) cannot be played now, or null when it can.
export function moveProblem(game, x, y) {
  if (!onBoard(game, x, y)) return `${x},${y} is off the ${game.size} × ${game.size} board`;
  if (game.result !== null) return `the game is over: ${describeResult(game.result)}`;
  const taken = moveAt(game, x, y);
  if (taken >= 0) return `${x},${y} is taken by ${colourName(colourOfMove(taken))}'s move ${taken + 1}`;
  return null;
}

// Plays (x, y) for the side to move; the caller has checked moveProblem.
export function playMove(game, x, y) {
  const index = game.moves.length;
  game.moves.push({ x, y });
  game.cells[y * game.size + x] = index;
  const line = winningLineOfMove(game, x, y);
  if (line) game.result = { winner: colourOfMove(index), line };
  else if (game.moves.length === game.size * game.size) game.result = { draw: true };
}

// Takes back the last `count` moves (fewer when the game is shorter) and
// returns them, the latest first.
export function takeBack(game, count) {
  const removed = [];
  while (removed.length < count && game.moves.length > 0) {
    const move = game.moves.pop();
    game.cells[move.y * game.size + move.x] = -1;
    removed.push(move);
  }
  // No earlier move made five: play stops at the first one.
  game.result = null;
  return removed;
}

// The cells of the row through (x, y) that wins for the stone there: five
// or more alike under freestyle, exactly five under the exact-five rule, and
// under caro six or more, or exactly five without the other side's stone at
// one end at least (the edge shuts nothing). Null when the stone makes no
// such row.
export function winningLine(game, x, y) {
  const index = moveAt(game, x, y);
  if (index < 0) return null;
  const colour = colourOfMove(index);
  const same = (cx, cy) =>
    onBoard(game, cx, cy) && moveAt(game, cx, cy) >= 0 && colourOfMove(moveAt(game, cx, cy)) === colour;
  for (const [dx, dy] of Directions) {
    let back = 0;
    while (same(x - (back + 1) * dx, y - (back + 1) * dy)) back++;
    let ahead = 0;
    while (same(x + (ahead + 1) * dx, y + (ahead + 1) * dy)) ahead++;
    const length = back + ahead + 1;
    // Past a row's end lies the edge, an empty cell or the other side's stone.
    const shut = (cx, cy) => onBoard(game, cx, cy) && moveAt(game, cx, cy) >= 0;
    let wins = length >= 5;
    if (game.rule === RuleExactFive) wins = length === 5;
    if (length === 5 && game.rule === RuleCaro)
      wins = !shut(x - (back + 1) * dx, y - (back + 1) * dy) || !shut(x + (ahead + 1) * dx, y + (ahead + 1) * dy);
    if (!wins) continue;
    const line = [];
    for (let i = -back; i <= ahead; i++) line.push({ x: x + i * dx, y: y + i * dy });
    return line;
  }
  return null;
}

// Renju judges each colour's row by another rule: Black's by exact five,
// White's by freestyle.
function winningLineOfMove(game, x, y) {
  if (game.rule !== RuleRenju) return winningLine(game, x, y);
  const black = colourOfMove(moveAt(game, x, y)) === Black;
  return winningLine({ ...game, rule: black ? RuleExactFive : RuleFreestyle }, x, y);
}

// The position after `moves`, played in order on a fresh board; the caller
// knows them to be legal (they come from a game already played).
export function gameFromMoves(size, rule, moves) {
  const game = newGame(size, rule);
  for (const move of moves) playMove(game, move.x, move.y);
  return game;
}

export function describeResult(result) {
  if (result.draw) return 'the board is full, a draw';
  if (result.timeout !== undefined) return `${colourName(result.timeout)} ran out of time, ${colourName(result.winner)} wins`;
  return `${colourName(result.winner)} has five in a row`;
}

// The moves as the protocol writes them, "x,y x,y ...".
export function formatMoveList(game) {
  return game.moves.map((m) => `${m.x},${m.y}`).join(' ');
}

const MoveToken = /^(\d+),(\d+)$/;

// Reads a move list ("x,y" moves separated by blanks or line ends) and plays
// it on a fresh board of `size`. Returns { game } or { error }, where the
// error names the line, the column and the move it found at fault, and why.
export function parseMoveList(text, size, rule = RuleFreestyle) {
  const game = newGame(size, rule);
  const tokens = [];
  const lines = text.split(/\r\n|\r|\n/);
  lines.forEach((lineText, lineIndex) => {
    for (const match of lineText.matchAll(/\S+/g))
      tokens.push({ text: match[0], line: lineIndex + 1, column: match.index + 1 });
  });
  if (tokens.length === 0) return { error: { reason: 'the list holds no move' } };
  for (const [i, token] of tokens.entries()) {
    const fault = (reason) => ({
      error: { line: token.line, column: token.column, move: i + 1, text: token.text, reason },
    });
    const match = MoveToken.exec(token.text);
    if (!match) return fault('a move is written x,y (two numbers from 0 and a comma)');
    const x = Number(match[1]);
    const y = Number(match[2]);
    const problem = moveProblem(game, x, y);
    if (problem) return fault(problem);
    playMove(game, x, y);
  }
  return { game };
}

export function describeListError(error) {
  if (error.line === undefined) return `Not loaded: ${error.reason}.`;
  return `Not loaded: line ${error.line}, column ${error.column}, move ${error.move} "${error.text}": ${error.reason}.`;
}
