// The page's own bookkeeping: move lists in and out, five detection, undo.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  formatMoveList,
  moveProblem,
  newGame,
  parseMoveList,
  playMove,
  takeBack,
  winningLine,
  Black,
  RuleCaro,
  RuleExactFive,
} from '../js/game.js';

// A game from its moves, black first, each of them checked as legal.
function gameOf(moves, size = 20, rule = 0) {
  const game = newGame(size, rule);
  for (const [x, y] of moves) {
    assert.equal(moveProblem(game, x, y), null, `${x},${y}`);
    playMove(game, x, y);
  }
  return game;
}

test('a list round-trips and keeps its order', () => {
  const text = '9,9 10,10 0,19 19,0 3,4';
  const parsed = parseMoveList(text, 20);
  assert.ok(parsed.game);
  assert.equal(formatMoveList(parsed.game), text);
  assert.deepEqual(parsed.game.moves[2], { x: 0, y: 19 });
  // Blanks and line ends of any kind separate moves.
  const spaced = parseMoveList('  9,9\t10,10\r\n0,19\n\n19,0\r3,4 ', 20);
  assert.equal(formatMoveList(spaced.game), text);
});

test('a faulty list is refused with its place and reason', () => {
  const cases = [
    { text: '', reason: /no move/ },
    { text: '9,9 10,10 9,9', line: 1, column: 11, move: 3, reason: /taken by Black's move 1/ },
    { text: '9,9 a,b', line: 1, column: 5, move: 2, reason: /written x,y/ },
    { text: '9,9\n10,10 11;11', line: 2, column: 7, move: 3, reason: /written x,y/ },
    { text: '9,9 -1,3', move: 2, reason: /written x,y/ },
    { text: '9,9 1,2,3', move: 2, reason: /written x,y/ },
    { text: '9,9 20,3', move: 2, reason: /off the 20 × 20 board/ },
    { text: '9,9 3,15', size: 15, move: 2, reason: /off the 15 × 15 board/ },
    // Play stops at a five: a move after it is refused.
    { text: '0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0 4,1', move: 10, reason: /game is over: Black has five/ },
  ];
  for (const c of cases) {
    const parsed = parseMoveList(c.text, c.size || 20);
    assert.equal(parsed.game, undefined, c.text);
    const error = parsed.error;
    assert.match(error.reason, c.reason, c.text);
    for (const key of ['line', 'column', 'move']) if (c[key] !== undefined) assert.equal(error[key], c[key], `${key} of ${c.text}`);
  }
});

test('five in a row ends the game: freestyle takes longer rows, exact five does not', () => {
  // Four black stones on row 5 with a gap at 4,5; white plays elsewhere.
  const moves = [[2, 5], [2, 9], [3, 5], [3, 9], [5, 5], [5, 9], [6, 5], [6, 9], [7, 5], [9, 12]];
  const game = gameOf(moves);
  assert.equal(game.result, null);
  // The gap filled makes six: a win in freestyle...
  playMove(game, 4, 5);
  assert.equal(game.result.winner, Black);
  assert.deepEqual(game.result.line.map((c) => c.x), [2, 3, 4, 5, 6, 7]);
  // ...and none under the exact-five rule.
  const exact = gameOf(moves, 20, RuleExactFive);
  playMove(exact, 4, 5);
  assert.equal(exact.result, null);
});

// Caro: exactly five wins unless White's stones shut both ends; the edge
// shuts nothing. Black's five on row 5
// from x0 to x0 + 4 (its last stone at x0 + 2), White's stones where drawn;
// White's other replies far away on rows 12 and 14.
test('a caro five must not be shut by White at both ends', () => {
  const cases = [
    { name: 'open at both ends', x0: 5, white: [], wins: true },
    { name: 'shut by White at one end', x0: 5, white: [[4, 5]], wins: true },
    { name: 'shut by White at both ends', x0: 5, white: [[4, 5], [10, 5]], wins: false },
    { name: 'the edge and White', x0: 0, white: [[5, 5]], wins: true },
    { name: 'the edge and an empty point', x0: 0, white: [], wins: true },
  ];
  for (const c of cases) {
    const black = [0, 1, 3, 4, 2].map((i) => [c.x0 + i, 5]);
    const white = [...c.white, [0, 12], [2, 12], [4, 12], [6, 12], [8, 12]].slice(0, 4);
    const moves = black.flatMap((b, i) => (i < 4 ? [b, white[i]] : [b]));
    const game = gameOf(moves, 15, RuleCaro);
    assert.equal(game.result !== null, c.wins, c.name);
    // The same stones under freestyle always win.
    assert.notEqual(gameOf(moves, 15).result, null, c.name);
  }
});

test('fives in every direction, up to the board edge', () => {
  const lines = {
    column: [[19, 0], [19, 1], [19, 2], [19, 3], [19, 4]],
    diagonal: [[15, 15], [16, 16], [17, 17], [18, 18], [19, 19]],
    'anti-diagonal': [[4, 0], [3, 1], [2, 2], [1, 3], [0, 4]],
  };
  for (const [name, cells] of Object.entries(lines)) {
    const game = newGame(20);
    cells.forEach(([x, y], i) => {
      playMove(game, x, y);
      // White's replies far from the line, never in a row.
      if (i < 4) playMove(game, 8 + 2 * i, 10 + (i % 2));
    });
    assert.equal(game.result && game.result.winner, Black, name);
    assert.equal(winningLine(game, cells[0][0], cells[0][1]).length, 5, name);
  }
});

test('occupied cells, the edge and a finished game refuse a move', () => {
  const game = gameOf([[9, 9], [10, 10]]);
  assert.match(moveProblem(game, 10, 10), /taken by White's move 2/);
  assert.match(moveProblem(game, 20, 0), /off the board|off the 20/);
  assert.equal(moveProblem(game, 19, 19), null);
});

test('undo takes back the latest moves and clears the result', () => {
  const game = gameOf([[0, 0], [0, 1], [1, 0], [1, 1], [2, 0], [2, 1], [3, 0], [3, 1], [4, 0]]);
  assert.equal(game.result.winner, Black);
  const removed = takeBack(game, 2);
  assert.deepEqual(removed, [{ x: 4, y: 0 }, { x: 3, y: 1 }]);
  assert.equal(game.result, null);
  assert.equal(moveProblem(game, 4, 0), null);
  assert.equal(game.moves.length, 7);
  // Never more than the game holds.
  assert.equal(takeBack(game, 50).length, 7);
  assert.equal(game.moves.length, 0);
});
