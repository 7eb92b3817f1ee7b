// The game as a record without a browser: point names, piskvork's .psq in
// and out, the clocks on an injected tick source, the heat map's shares by
// depth and renju's five.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { formatMoveList, gameFromMoves, moveProblem, newGame, playMove, Black, RuleRenju, White } from '../js/game.js';
import { describePsqError, formatPsq, parsePsq, pointName } from '../js/record.js';
import { createClocks, flagged, formatClock, remaining, setTickSource, startClock, stopClock } from '../js/clock.js';
import { heatShares } from '../js/board_view.js';
import { collectCandidates, parseForbid, winChance, ProvenScore } from '../js/messages.js';

function gameOf(list, size = 15, rule = 0) {
  const game = newGame(size, rule);
  for (const token of list.split(' ').filter((t) => t)) {
    const [x, y] = token.split(',').map(Number);
    assert.equal(moveProblem(game, x, y), null, token);
    playMove(game, x, y);
  }
  return game;
}

test('points are named in each style, from the corners to the centre', () => {
  const cases = [
    // x, y, size, protocol, from one, letters
    [0, 0, 15, '0,0', '1,1', 'a15'],
    [7, 7, 15, '7,7', '8,8', 'h8'],
    [14, 14, 15, '14,14', '15,15', 'o1'],
    [8, 3, 15, '8,3', '9,4', 'i12'],
    [19, 0, 20, '19,0', '20,1', 't20'],
    [0, 19, 20, '0,19', '1,20', 'a1'],
  ];
  for (const [x, y, size, protocol, one, letters] of cases) {
    assert.equal(pointName(x, y, size), protocol);
    assert.equal(pointName(x, y, size, 'one'), one);
    assert.equal(pointName(x, y, size, 'letters'), letters);
  }
});

test('a .psq record round-trips: 1-based points, each move its time', () => {
  const game = gameOf('7,7 8,8 0,0 14,14 7,8', 15);
  const text = formatPsq(game, [0, 1797, 250.4, 12, undefined]);
  assert.equal(text, 'Piskvorky 15x15, 11:11, 0\r\n8,8,0\r\n9,9,1797\r\n1,1,250\r\n15,15,12\r\n8,9,0\r\n');
  const back = parsePsq(text, 0);
  assert.equal(formatMoveList(back.game), formatMoveList(game));
  assert.deepEqual(back.times, [0, 1797, 250, 12, 0]);
  assert.equal(back.game.size, 15);
  // piskvork's own trailer (the players, a result code) ends the moves; a
  // move may come without its time; Unix line ends read alike.
  const piskvork = 'Piskvorky 20x20, 5:5, 1\n10,10,0\n11,11\n 12,10, 500 \npbrain-one.exe\npbrain-two.exe\n-1\n';
  const read = parsePsq(piskvork, 0);
  assert.equal(formatMoveList(read.game), '9,9 10,10 11,9');
  assert.deepEqual(read.times, [0, 0, 500]);
  // An empty record is a game of no moves.
  assert.equal(parsePsq('Piskvorky 15x15, 11:11, 0\r\n', 0).game.moves.length, 0);
  // The rule is the page's: a renju game ends as renju says.
  assert.equal(parsePsq(text, RuleRenju).game.rule, RuleRenju);
});

test('a faulty .psq record is refused with its line and reason', () => {
  const cases = [
    ['9,9,0\n', 1, /begins "Piskvorky WxH,"/],
    ['Piskvorky 20x15, 11:11, 0\n', 1, /20 × 15; the page plays square boards/],
    ['Piskvorky 25x25, 11:11, 0\n', 1, /25 × 25/],
    ['Piskvorky 15x15, 11:11, 0\n8,8,0\n8,8,10\n', 3, /taken by Black's move 1/],
    ['Piskvorky 15x15, 11:11, 0\n8,8,0\n16,1,10\n', 3, /off the 15 × 15 board/],
    ['Piskvorky 15x15, 11:11, 0\n1,1,0\n1,2,0\n2,1,0\n2,2,0\n3,1,0\n3,2,0\n4,1,0\n4,2,0\n5,1,0\n5,2,0\n', 11, /game is over: Black has five/],
  ];
  for (const [text, line, reason] of cases) {
    const parsed = parsePsq(text, 0);
    assert.equal(parsed.game, undefined, text);
    assert.equal(parsed.error.line, line, text);
    assert.match(describePsqError(parsed.error), reason, text);
  }
});

test('renju: Black wins by exactly five only, White by five or more', () => {
  // Black's six (0..5 on row 0) is no win; White's six on row 2 is.
  const blackSix = gameOf('0,0 0,2 1,0 1,2 2,0 2,2 4,0 3,2 5,0 14,14 3,0', 15, RuleRenju);
  assert.equal(blackSix.result, null);
  const whiteSix = gameOf('0,0 0,2 1,0 1,2 2,0 2,2 14,14 4,2 13,13 5,2 14,12 3,2', 15, RuleRenju);
  assert.equal(whiteSix.result.winner, White);
  const blackFive = gameOf('0,0 0,2 1,0 1,2 2,0 2,2 3,0 3,2 4,0', 15, RuleRenju);
  assert.equal(blackFive.result.winner, Black);
  // The position of a line replays its moves.
  const replayed = gameFromMoves(15, RuleRenju, blackFive.moves.slice(0, 4));
  assert.equal(formatMoveList(replayed), '0,0 0,2 1,0 1,2');
  assert.equal(replayed.result, null);
});

test('the clocks charge the side that runs, on the injected tick source', () => {
  let now = 1000;
  setTickSource(() => now);
  const clocks = createClocks(60000);
  assert.equal(remaining(clocks, Black), 60000);
  startClock(clocks, Black);
  now += 2500;
  assert.equal(remaining(clocks, Black), 57500);
  assert.equal(remaining(clocks, White), 60000);
  startClock(clocks, White);
  now += 61000;
  assert.equal(remaining(clocks, Black), 57500);
  assert.ok(flagged(clocks, White));
  assert.equal(stopClock(clocks), 61000);
  assert.equal(stopClock(clocks), 0);
  assert.equal(remaining(clocks, White), -1000);
  const shown = [[600000, '10:00'], [61000, '1:01'], [10000, '0:10'], [9950, '9.9'], [0, '0.0'], [-5, '0.0']];
  for (const [ms, text] of shown) assert.equal(formatClock(ms), text, String(ms));
  setTickSource(() => performance.now());
});

test('the heat map compares scores only at equal depth; proven ones at the ends', () => {
  const candidates = collectCandidates([
    'NBEST 1 7,7 depth 9-12 ev 50 pv 7,7',
    'NBEST 2 8,8 depth 9-11 ev 10 pv 8,8',
    'NBEST 3 6,6 depth 9-10 ev -30 pv 6,6',
    // Barely searched: a better score, but no comparison with the rest.
    'NBEST 4 1,1 depth 2-2 ev 400 pv 1,1',
    'NBEST 5 2,2 depth 1-1 ev loss in 4 pv 2,2',
  ]);
  assert.deepEqual(candidates.map((c) => `${c.x},${c.y}`), ['7,7', '8,8', '6,6', '1,1', '2,2']);
  assert.deepEqual(heatShares(candidates), [1, 0.5, 0, null, 0]);
  const won = collectCandidates(['NBEST 1 3,3 depth 1-1 ev win in 3 pv 3,3', 'NBEST 2 4,4 depth 5-5 ev 20 pv 4,4']);
  assert.deepEqual(won.map((c) => `${c.x},${c.y}`), ['3,3', '4,4']);
  assert.deepEqual(heatShares(won), [1, 1]);
});

test('forbidden points and the win chance are read as the page shows them', () => {
  assert.deepEqual(parseForbid('FORBID 07071211'), [{ x: 7, y: 7 }, { x: 12, y: 11 }]);
  assert.deepEqual(parseForbid('FORBID'), []);
  assert.deepEqual(parseForbid('FORBID 0000'), [{ x: 0, y: 0 }]);
  for (const line of ['FORBID 070', 'FORBIDDEN', 'OK', '7,7']) assert.equal(parseForbid(line), null, line);
  assert.equal(winChance({ value: 0 }), 0.5);
  assert.ok(Math.abs(winChance({ value: 300 }) - 0.731) < 0.001);
  assert.ok(Math.abs(winChance({ value: -300 }) + winChance({ value: 300 }) - 1) < 1e-9);
  assert.equal(winChance({ value: ProvenScore - 5 }), 1);
  assert.equal(winChance({ value: -ProvenScore + 5 }), 0);
});
