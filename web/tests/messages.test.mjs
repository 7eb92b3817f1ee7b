// Reading the engine's lines: moves, answers and the search reports in
// MESSAGE lines, n-best candidates included.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { classifyLine, collectCandidates, parseSearchReport, ProvenScore } from '../js/messages.js';

test('each kind of line is told apart', () => {
  const cases = [
    ['9,9', 'move'],
    ['19,0\r\n', 'move'],
    ['OK', 'ok'],
    ['MESSAGE depth 3 ev 10', 'message'],
    ['DEBUG anything', 'debug'],
    ['ERROR unsupported board size, 20 is supported', 'error'],
    ['UNKNOWN', 'unknown'],
    ['9,9,1', 'other'],
    ['-1,3', 'other'],
    ['name="Zelvora", version="2012"', 'other'],
  ];
  for (const [line, kind] of cases) assert.equal(classifyLine(line).kind, kind, line);
  assert.deepEqual([classifyLine('12,7').x, classifyLine('12,7').y], [12, 7]);
  assert.equal(classifyLine('ERROR no game started').text, 'no game started');
});

test('a search report is read by its keys', () => {
  const report = parseSearchReport('depth 10-14 ev 35 n 120400 n/s 950000 tm 127 pv 9,9 10,10 8,8');
  assert.equal(report.depth, '10-14');
  assert.deepEqual(report.evaluation, { text: '35', value: 35 });
  assert.equal(report.nodes, 120400);
  assert.equal(report.speed, 950000);
  assert.equal(report.timeMs, 127);
  assert.deepEqual(report.pv, [{ x: 9, y: 9 }, { x: 10, y: 10 }, { x: 8, y: 8 }]);
  assert.deepEqual(report.move, { x: 9, y: 9 });

  const won = parseSearchReport('depth 7 ev win in 3 pv 4,4');
  assert.deepEqual(won.evaluation, { text: 'win in 3', value: ProvenScore - 3 });
  const lost = parseSearchReport('depth=7 eval=loss in 4 nodes=99');
  assert.deepEqual(lost.evaluation, { text: 'loss in 4', value: -ProvenScore + 4 });
  assert.equal(lost.nodes, 99);
  assert.equal(lost.move, null);
  // A sooner win ranks above a later one, both above any evaluation.
  assert.ok(won.evaluation.value > parseSearchReport('ev win in 5').evaluation.value);
  assert.ok(parseSearchReport('ev win in 5').evaluation.value > 99999);

  for (const text of ['REALTIME BEST 9,9', 'playing freestyle', '', 'INFO MAX_THREAD_NUM 1'])
    assert.equal(parseSearchReport(text), null, text);
});

test('n-best lines give one candidate a cell, best first', () => {
  const candidates = collectCandidates([
    'depth 4 ev 12 pv 9,9 10,10',
    'nbest 1: 9,9 ev 40 depth 6 pv 9,9 8,8',
    'nbest 2: 11,9 ev -5 depth 6 pv 11,9',
    'nbest 3: 7,7 ev loss in 2 pv 7,7 7,8',
    'REALTIME BEST 9,9',
    'nbest 4: 12,12 ev win in 5 pv 12,12',
  ]);
  assert.deepEqual(
    candidates.map((c) => [`${c.x},${c.y}`, c.score.text]),
    [
      ['12,12', 'win in 5'],
      ['9,9', '40'],
      ['11,9', '-5'],
      ['7,7', 'loss in 2'],
    ],
  );
});
