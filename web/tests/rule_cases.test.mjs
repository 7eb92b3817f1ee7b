// The house's table of rule cases (tests/rules/rule_cases.txt, whose header
// describes it), which the engine's and the match tool's tests read too,
// through the page's win test. The page plays no renju, so the table's
// renju cases are theirs alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { Black, White, colourOfMove, newGame, playMove, sideToMove, winningLine } from '../js/game.js';

const RuleCasesFile = new URL('../../tests/rules/rule_cases.txt', import.meta.url);
const PageRules = [0, 1, 8];

function readRuleCases() {
  const cases = [];
  for (const line of readFileSync(RuleCasesFile, 'utf8').split('\n')) {
    if (line.startsWith('  ')) {
      cases.at(-1).rows.push(line.trim());
    } else if (line.trim() && !line.startsWith('#')) {
      const [rule, colour, result, ...what] = line.trim().split(/\s+/);
      cases.push({ rule: Number(rule), colour: colour === 'white' ? White : Black, result, name: what.join(' '), rows: [] });
    }
  }
  return cases;
}

// The drawn stones played in turns, Black first, and then the case's move.
// The page knows a board only by its moves, so the side with fewer stones
// fills in two cells apart on the bottom rows, below every drawing.
function playCase(c) {
  const stones = [[], []];
  let move = null;
  c.rows.forEach((row, y) =>
    [...row].forEach((ch, x) => {
      if (ch === 'x') stones[Black].push([x, y]);
      else if (ch === 'o') stones[White].push([x, y]);
      else if (ch === '*') move = [x, y];
    }),
  );
  const fillers = [];
  for (const y of [14, 12]) for (let x = 0; x < 15; x += 2) fillers.push([x, y]);
  const game = newGame(15, c.rule);
  while (stones[Black].length > 0 || stones[White].length > 0 || sideToMove(game) !== c.colour) {
    const side = stones[sideToMove(game)];
    const [x, y] = side.length > 0 ? side.shift() : fillers.shift();
    playMove(game, x, y);
    assert.equal(game.result, null, `no five before the move, at ${x},${y}`);
  }
  playMove(game, ...move);
  return { game, move };
}

test('the page judges every case of the rule table as it says', async (t) => {
  const cases = readRuleCases().filter((c) => PageRules.includes(c.rule));
  assert.ok(cases.length >= 25, `${cases.length} cases`);
  for (const c of cases) {
    await t.test(`rule ${c.rule} ${c.colour === White ? 'white' : 'black'}: ${c.name}`, () => {
      const { game, move } = playCase(c);
      const line = winningLine(game, ...move);
      assert.equal(line !== null, c.result === 'win');
      if (line) {
        assert.equal(colourOfMove(game.moves.length - 1), c.colour);
        assert.deepEqual(game.result.line, line);
      }
    });
  }
});
