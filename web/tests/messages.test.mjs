// Reading the engine's lines: moves, answers and the search reports in
// MESSAGE lines, n-best candidates included.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { classifyLine, collectCandidates, parseCandidate, parseRealtimeBest, parseSearchReport, ProvenScore } from '../js/messages.js';
import { nativePlus, nativeReplies } from './support.mjs';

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
    'NBEST 1 9,9 depth 6-8 ev 40 n 900 n/s 90000 tm 10 pv 9,9 8,8',
    'NBEST 2 11,9 depth 6-7 ev -5 n 800 n/s 80000 tm 10 pv 11,9',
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

// Lines as Zelvora Plus writes them (build/release/pbrain-zelvora-plus, the
// MESSAGE word taken off): a searched move, moves decided before any
// iteration (a won VCF, a lost position), n-best lines and the live best.
test("Plus's own lines are read exactly", () => {
  const reports = [
    ['depth 5-7 ev -336 n 20000 n/s 289855 tm 69 pv 6,7 10,6 7,8 9,5 6,8 9,8',
      { depth: '5-7', iterations: 5, selDepth: 7, evaluation: { text: '-336', value: -336 }, nodes: 20000, speed: 289855, timeMs: 69, pv: '6,7 10,6 7,8 9,5 6,8 9,8' }],
    ['depth 0-0 ev win in 3 n 1 n/s 1 tm 0 pv 5,4',
      { depth: '0-0', iterations: 0, selDepth: 0, evaluation: { text: 'win in 3', value: ProvenScore - 3 }, nodes: 1, speed: 1, timeMs: 0, pv: '5,4' }],
    ['depth 0-0 ev loss in 2 n 0 n/s 0 tm 0 pv 5,8',
      { depth: '0-0', iterations: 0, selDepth: 0, evaluation: { text: 'loss in 2', value: -ProvenScore + 2 }, nodes: 0, speed: 0, timeMs: 0, pv: '5,8' }],
    ['NBEST 2 8,9 depth 6-9 ev 60 n 20000 n/s 512820 tm 39 pv 8,9 9,10 9,11 7,6',
      { depth: '6-9', iterations: 6, selDepth: 9, evaluation: { text: '60', value: 60 }, nodes: 20000, speed: 512820, timeMs: 39, pv: '8,9 9,10 9,11 7,6' }],
  ];
  for (const [text, expected] of reports) {
    const report = parseSearchReport(text);
    assert.ok(report, text);
    const { pv, move, ...rest } = report;
    assert.deepEqual({ ...rest, pv: pv.map((m) => `${m.x},${m.y}`).join(' ') }, expected, text);
  }
  assert.deepEqual(parseCandidate('NBEST 2 8,9 depth 6-9 ev 60 n 20000 n/s 512820 tm 39 pv 8,9 9,10'), {
    x: 8, y: 9, score: { text: '60', value: 60 }, rank: 2, depth: 6,
  });
  assert.deepEqual(parseRealtimeBest('REALTIME BEST 9,7'), { x: 9, y: 7 });
  for (const text of ['INFO MAX_THREAD_NUM 1', 'INFO MAX_HASH_SIZE 32768', 'renju is not supported yet: playing freestyle (five or more wins)', 'REALTIME BEST']) {
    assert.equal(parseSearchReport(text), null, text);
    assert.equal(parseRealtimeBest(text), null, text);
  }
  // Equal scores keep the engine's ranks.
  const tied = collectCandidates(['NBEST 1 3,3 depth 2-2 ev 5 n 9 n/s 9 tm 1 pv 3,3', 'NBEST 2 1,1 depth 2-2 ev 5 n 9 n/s 9 tm 1 pv 1,1']);
  assert.deepEqual(tied.map((c) => c.rank), [1, 2]);
});

// The real binary, so that a change of Plus's format shows here: every
// MESSAGE line it writes in a session with details asked for is read as a
// report, a candidate, the live best or one of its INFO notes.
test("every MESSAGE line of the native Plus is read", () => {
  assert.ok(existsSync(nativePlus), `${nativePlus} is missing`);
  const lines = nativeReplies([
    'START 15', 'INFO max_node 20000', 'yxshowinfo',
    'BOARD', '7,7,2', '8,8,1', '8,7,2', 'DONE',
    'YXBOARD', '7,7,1', '7,8,1', '8,7,2', '8,8,2', '9,9,2', 'DONE', 'YXNBEST 3',
    'BOARD', '5,5,1', '5,6,1', '5,7,1', '9,9,2', '9,10,2', '9,11,2', '1,1,2', 'DONE',
    'BOARD', '5,5,2', '5,6,2', '5,7,2', '5,4,2', '9,9,1', '9,10,1', '9,11,1', 'DONE',
  ], nativePlus);
  const messages = lines.map(classifyLine).filter((l) => l.kind === 'message').map((l) => l.text);
  const kinds = messages.map((text) => {
    if (/^INFO MAX_/.test(text)) return 'info';
    if (parseRealtimeBest(text)) return 'live';
    if (/^NBEST /.test(text)) return parseCandidate(text) ? 'candidate' : 'unread';
    const report = parseSearchReport(text);
    return report && report.pv.length > 0 && report.nodes !== undefined ? 'report' : 'unread';
  });
  assert.deepEqual(kinds.filter((k) => k === 'unread'), [], messages.join('\n'));
  for (const kind of ['info', 'live', 'candidate', 'report']) assert.ok(kinds.includes(kind), `no ${kind} line in:\n${messages.join('\n')}`);
  assert.equal(collectCandidates(messages.filter((t) => /^NBEST/.test(t))).length, 3);
  // The wins and the loss of the last two positions.
  assert.deepEqual(messages.filter((t) => /^depth/.test(t)).slice(-2).map((t) => parseSearchReport(t).evaluation.text), ['win in 3', 'loss in 2']);
});
