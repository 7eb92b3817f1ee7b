// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, against the page and the engines as scripts/build-web.sh
// builds them into build/web, served from 127.0.0.1.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  assertPanelShows,
  clickCell,
  clickUntilIdle,
  lastReport,
  engineLog,
  idle,
  keepScreenshot,
  launchBrowser,
  nativeEngine,
  nativePlus,
  nativeReplies,
  openPage,
  outputDir,
  repoRoot,
  receivedLines,
  sentLines,
  serveSite,
  siteDir,
  status,
  stones,
  workerReplies,
} from './support.mjs';

let site;
let browser;

before(async () => {
  for (const module of ['zelvora-classic.wasm', 'zelvora-plus.wasm'])
    assert.ok(existsSync(join(siteDir, module)), `no ${module} in ${siteDir}: bash scripts/build-web.sh`);
  site = await serveSite();
  browser = await launchBrowser();
  mkdirSync(outputDir, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (site) site.server.close();
});

// Every reply the page got from the WebAssembly engine must be what the
// native binary answers to the very lines the page sent.
function assertSameAsNative(log) {
  const sent = sentLines(log);
  assert.ok(sent.length > 0, 'the page sent nothing');
  assert.deepEqual(receivedLines(log), nativeReplies(sent), `lines sent:\n${sent.join('\n')}`);
}

// The human side of a test game: the first empty cell next to the engine's
// last stone, never a plan of its own, so the engine wins soon.
function nextToLastStone(board, size = 20) {
  const taken = new Set(board.map((s) => s.cell));
  const [lx, ly] = board.at(-1).cell.split(',').map(Number);
  const steps = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 1], [-1, -1], [1, -1], [-1, 1], [2, 0], [0, 2], [-2, 0], [0, -2]];
  for (const [dx, dy] of steps) {
    const [x, y] = [lx + dx, ly + dy];
    if (x >= 0 && y >= 0 && x < size && y < size && !taken.has(`${x},${y}`)) return `${x},${y}`;
  }
  for (let y = 0; y < size; y++) for (let x = 0; x < size; x++) if (!taken.has(`${x},${y}`)) return `${x},${y}`;
  return null;
}

// The winning line the page marks: five or more stones of one colour in a
// row, the last move among them.
async function assertMarkedFive(page, colour) {
  const board = await stones(page);
  const line = (await page.getAttribute('[data-win-line]', 'data-win-line')).split(' ');
  assert.ok(line.length >= 5);
  const own = new Set(board.filter((s) => s.colour === colour).map((s) => s.cell));
  for (const cell of line) assert.ok(own.has(cell), `${cell} of the line is ${colour}`);
  const [x0, y0] = line[0].split(',').map(Number);
  const [dx, dy] = line[1].split(',').map((v, i) => Number(v) - [x0, y0][i]);
  line.forEach((cell, i) => assert.equal(cell, `${x0 + i * dx},${y0 + i * dy}`));
  assert.ok(line.includes(await page.getAttribute('[data-last-move]', 'data-last-move')));
}

describe('playing the classic engine', () => {
  test('a game played by clicks until a five; clicks on a taken cell or after the end are refused', async () => {
    const page = await openPage(browser, site.url, { time: '1000' });
    await page.check('#numbers');
    await clickCell(page, '9,9');
    await idle(page);
    // The opening answer of the classic engine to a first stone at 9,9.
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9', '10,10']);

    // A taken cell: nothing is played and nothing is sent.
    const logBefore = await engineLog(page);
    await clickCell(page, '10,10');
    assert.match(await status(page), /Not played: 10,10 is taken by White's move 2/);
    assert.equal((await stones(page)).length, 2);
    assert.deepEqual(await engineLog(page), logBefore);

    for (let turn = 0; turn < 60 && !/Game over/.test(await status(page)); turn++) {
      const board = await stones(page);
      const cell = nextToLastStone(board);
      const count = board.length;
      await clickCell(page, cell);
      await idle(page);
      const now = await stones(page);
      assert.equal(now[count].cell, cell);
      assert.equal(now[count].colour, 'black');
      if (!/Game over: Black/.test(await status(page))) {
        assert.equal(now.length, count + 2, 'the engine answered with a stone');
        assert.equal(now[count + 1].colour, 'white');
      }
    }
    assert.match(await status(page), /Game over: White has five in a row/);

    // Every reply of the engine is a white stone on the board, in order.
    const log = await engineLog(page);
    const board = await stones(page);
    const replies = receivedLines(log).filter((l) => /^\d+,\d+$/.test(l));
    assert.deepEqual(replies, board.filter((s) => s.colour === 'white').map((s) => s.cell));

    await assertMarkedFive(page, 'white');

    // After the end a click plays nothing and says why.
    await clickCell(page, '0,0');
    assert.match(await status(page), /Not played: the game is over: White has five in a row/);
    assert.equal((await stones(page)).length, board.length);
    assert.deepEqual(await engineLog(page), log);

    assertSameAsNative(log);

    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('undo takes back the engine reply and the move before it; play goes on from there', async () => {
    const page = await openPage(browser, site.url, { time: '1000' });
    await clickCell(page, '5,5');
    await idle(page);
    await clickCell(page, '5,6');
    await idle(page);
    const before = await stones(page);
    assert.equal(before.length, 4);

    await page.click('#undo');
    await idle(page);
    const afterUndo = await stones(page);
    assert.deepEqual(afterUndo, before.slice(0, 2));
    assert.match(await status(page), new RegExp(`Took back ${before[3].cell} and 5,6`));

    // The classic engine knows no TAKEBACK: it gets the position anew.
    await clickCell(page, '6,5');
    await idle(page);
    const afterPlay = await stones(page);
    assert.equal(afterPlay.length, 4);
    assert.equal(afterPlay[2].cell, '6,5');
    assert.equal(afterPlay[3].colour, 'white');
    const log = await engineLog(page);
    const sent = sentLines(log);
    assert.deepEqual(sent.slice(sent.lastIndexOf('START 20')), [
      'START 20',
      'INFO timeout_match 0',
      'INFO rule 0',
      'BOARD',
      '5,5,2',
      `${before[1].cell},1`,
      '6,5,2',
      'DONE',
    ]);
    assertSameAsNative(log);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  // Fixed positions loaded as move lists, the engine's move asked for: the
  // same lines through the native binary give the same reply.
  test('the engine in the browser answers fixed positions as the native binary does', async () => {
    const positions = [
      '9,9',
      '9,9 10,10 10,9 8,9 11,9',
      '9,9 10,10 8,8 11,11 10,8 8,10 9,10 9,8 7,7 6,6 11,9 12,9 10,11 12,12',
      '0,0 19,19 1,1 18,18 2,2 17,17 3,3',
    ];
    assert.ok(existsSync(nativeEngine), `${nativeEngine} is missing`);
    for (const time of ['1000', '5000']) {
      const page = await openPage(browser, site.url, { time, side: 'none' });
      for (const list of positions) {
        await page.fill('#moves', list);
        await page.click('#load');
        await page.click('#engine-move');
        await idle(page);
        const board = await stones(page);
        assert.equal(board.length, list.split(' ').length + 1, list);
        const log = await engineLog(page);
        assert.equal(receivedLines(log).at(-1), board.at(-1).cell);
        assertSameAsNative(log);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });

  // The position of tools/stack_depth.sh, where the search follows fours to
  // its deepest level until its time is up: the worker answers it with a
  // legal move (a module built with -sSTACK_OVERFLOW_CHECK=2 and a 4 KiB
  // stack fails here).
  test('the deepest search answers in the browser', async () => {
    const session = readFileSync(join(repoRoot, 'tools', 'stack_depth_session.txt'), 'latin1')
      .split(/\r\n|\n/)
      .filter((line) => line !== '' && line !== 'END');
    const page = await openPage(browser, site.url, { side: 'none' });
    const replies = await page.evaluate(
      (lines) =>
        new Promise((resolve, reject) => {
          const worker = new Worker('engine_worker.js');
          const got = [];
          worker.onmessage = ({ data }) => {
            if (data.type === 'line') got.push(data.line);
            if (data.type === 'failed') reject(new Error(data.error));
            if (data.type === 'done' && data.id === lines.length) resolve(got);
          };
          worker.postMessage({ type: 'load', script: 'zelvora-classic.js', factory: 'ZelvoraClassicModule' });
          lines.forEach((line, i) => worker.postMessage({ type: 'command', id: i + 1, line }));
        }),
      session,
    );
    assert.equal(replies[0], 'OK');
    assert.equal(replies.length, 2);
    const [x, y] = replies[1].split(',').map(Number);
    const taken = new Set(session.filter((l) => /^\d+,\d+,[12]$/.test(l)).map((l) => l.split(',').slice(0, 2).join(',')));
    assert.ok(x >= 0 && x < 20 && y >= 0 && y < 20 && !taken.has(`${x},${y}`), replies[1]);
    await page.context().close();
  });

  test('an engine that cannot load is reported, and the game on the board stays', async () => {
    const broken = await serveSite(siteDir, { missing: ['zelvora-classic.wasm'] });
    try {
      const page = await openPage(browser, broken.url, {});
      await clickCell(page, '9,9');
      await idle(page);
      assert.match(await status(page), /^Engine failure: .*zelvora-classic/);
      assert.equal(await page.getAttribute('#status', 'data-kind'), 'error');
      assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9']);
      // The page goes on: a click still plays, for the engine's side now.
      await page.selectOption('#side', 'none');
      await clickCell(page, '10,10');
      assert.deepEqual((await stones(page)).map((s) => s.colour), ['black', 'white']);
      await page.context().close();
    } finally {
      broken.server.close();
    }
  });

  test('the classic engine is offered 20 x 20 only; two players may take 15 x 15', async () => {
    const page = await openPage(browser, site.url, {});
    assert.equal(await page.$eval('#size option[value="15"]', (o) => o.disabled), true);
    assert.match(await page.textContent('#engine-note'), /20 × 20 only/);
    assert.equal(await page.isDisabled('#stop'), true);
    assert.equal(await page.isDisabled('#analyse'), true);
    await page.selectOption('#engine', 'none');
    assert.equal(await page.$eval('#size option[value="15"]', (o) => o.disabled), false);
    await page.selectOption('#size', '15');
    assert.equal(await page.getAttribute('#board', 'data-size'), '15');
    assert.equal(await page.$$eval('[data-cell]', (n) => n.length), 225);
    await clickCell(page, '14,14');
    await clickCell(page, '0,0');
    assert.deepEqual((await stones(page)).map((s) => s.colour), ['black', 'white']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('move lists and pictures', () => {
  test('a malformed or illegal list is refused with its place and reason, and the game is kept', async () => {
    const page = await openPage(browser, site.url, { side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10');
    await page.click('#load');
    assert.match(await status(page), /Loaded 3 moves/);
    const kept = await stones(page);
    const logKept = await engineLog(page);

    const refusals = [
      ['9,9 10,10 9,9', /line 1, column 11, move 3 "9,9": 9,9 is taken by Black's move 1/],
      ['9,9 10;10', /line 1, column 5, move 2 "10;10": a move is written x,y/],
      ['9,9\n3,3 20,1', /line 2, column 5, move 3 "20,1": 20,1 is off the 20 × 20 board/],
      ['0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0 4,1', /move 10 "4,1": the game is over: Black has five in a row/],
      ['   ', /the list holds no move/],
    ];
    for (const [text, reason] of refusals) {
      await page.fill('#moves', text);
      await page.click('#load');
      const said = await status(page);
      assert.match(said, reason, text);
      assert.match(said, /The game on the board is kept/);
      assert.deepEqual(await stones(page), kept, text);
      assert.equal(await page.getAttribute('#status', 'data-kind'), 'refused');
    }
    assert.deepEqual(await engineLog(page), logKept);

    // What Copy writes loads back into the same game.
    await page.click('#copy');
    assert.equal(await page.inputValue('#moves'), '9,9 10,10 9,10');
    await page.click('#new-game');
    assert.equal((await stones(page)).length, 0);
    await page.click('#load');
    assert.deepEqual(await stones(page), kept);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the board is saved as a PNG picture', async () => {
    const page = await openPage(browser, site.url, { side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10');
    await page.click('#load');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
    assert.equal(download.suggestedFilename(), 'zelvora-board.png');
    const file = join(outputDir, 'board.png');
    await download.saveAs(file);
    const png = readFileSync(file);
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    // The 20 x 20 board's drawing is 680 units wide, drawn twice as large.
    assert.equal(png.readUInt32BE(16), 1360);
    assert.equal(png.readUInt32BE(20), 1360);
    // A picture of the board, not an empty canvas: decoded, its pixels vary.
    const colours = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const at = (x, y) => [...context.getImageData(x, y, 1, 1).data].join(',');
      // The wood in a corner, the black stone at 9,9 and the white one at 10,10.
      return [at(10, 10), at((36 + 9 * 32) * 2, (36 + 9 * 32) * 2 + 12), at((36 + 10 * 32) * 2 + 12, (36 + 10 * 32) * 2)];
    }, [...png]);
    assert.equal(new Set(colours).size, 3, colours.join(' / '));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the heat map of n-best lines draws each candidate, best in red', async () => {
    const page = await openPage(browser, site.url, { side: 'none' });
    const drawn = await page.evaluate(async () => {
      const { renderBoard } = await import('./js/board_view.js');
      const { newGame, playMove } = await import('./js/game.js');
      const { collectCandidates } = await import('./js/messages.js');
      const game = newGame(15);
      playMove(game, 7, 7);
      const candidates = collectCandidates([
        'depth 8 ev 40 pv 8,8 9,9',
        'depth 8 ev 12 pv 6,8',
        'depth 8 ev -30 pv 1,1',
      ]);
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      renderBoard(svg, { game, candidates });
      return [...svg.querySelectorAll('[data-candidate]')].map((n) => [n.dataset.candidate, n.getAttribute('fill')]);
    });
    assert.deepEqual(drawn, [
      ['8,8', 'hsl(0, 85%, 55%)'],
      ['6,8', 'hsl(88, 85%, 55%)'],
      ['1,1', 'hsl(220, 85%, 55%)'],
    ]);
    await page.context().close();
  });
});

// The page's paths for an engine such as Plus, with the stand-in module of
// fixtures/stand_in_plus.js served as zelvora-plus.js.
describe('an engine that reports, takes back, analyses and stops', () => {
  let standIn;
  before(async () => {
    standIn = await serveSite(siteDir, { extra: { 'zelvora-plus.js': join(repoRoot, 'web', 'tests', 'fixtures', 'stand_in_plus.js') } });
  });
  after(() => standIn.server.close());

  test('offered once its module is there: 15 x 15, its search report shown, undo by TAKEBACK', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500' });
    assert.equal(await page.$eval('#size option[value="15"]', (o) => o.disabled), false);
    await page.selectOption('#size', '15');
    await clickCell(page, '0,0');
    await idle(page);
    await clickCell(page, '14,14');
    await idle(page);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['0,0', '7,7', '14,14', '7,6']);
    // The panel holds the report of the move, the last before it.
    const report = await lastReport(page);
    assert.equal(report.at(-2), '7,6');
    await assertPanelShows(page, report, assert);

    await page.click('#undo');
    await idle(page);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['0,0', '7,7']);
    await clickCell(page, '13,13');
    await idle(page);
    // The engine took the stones back itself: no position sent anew, and it
    // answers the new move by TURN.
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.indexOf('TAKEBACK 7,6')), ['TAKEBACK 7,6', 'TAKEBACK 14,14', 'TURN 13,13']);
    assert.equal(sent.filter((l) => l.startsWith('START')).length, 1);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['0,0', '7,7', '13,13', '7,6']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the n best moves drawn as a heat map', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', side: 'none' });
    await page.fill('#moves', '9,9 10,10');
    await page.click('#load');
    assert.equal(await page.isDisabled('#analyse'), false);
    await page.click('#analyse');
    await idle(page);
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.lastIndexOf('YXBOARD')), ['YXBOARD', '9,9,1', '10,10,2', 'DONE', 'YXNBEST 5']);
    const heat = await page.$$eval('[data-candidate]', (nodes) => nodes.map((n) => [n.dataset.candidate, n.getAttribute('fill')]));
    assert.equal(heat.length, 5);
    assert.deepEqual(heat[0], ['10,9', 'hsl(0, 85%, 55%)']);
    assert.deepEqual(heat[4][1], 'hsl(220, 85%, 55%)');
    assert.equal(await page.$$eval('#candidates li', (items) => items.length), 5);
    // A move ends the analysis of the position before it.
    await clickCell(page, '0,0');
    assert.equal(await page.$$eval('[data-candidate]', (nodes) => nodes.length), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('Stop ends a long think at once; the report shows while it thinks', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '30000', side: 'none' });
    await page.click('#engine-move');
    await page.waitForFunction(() => Number(document.getElementById('report-depth').textContent) >= 1);
    // Read at once: the stand-in reports a new depth every 120 ms.
    const shown = await page.evaluate(() => [document.getElementById('report-depth').textContent, document.getElementById('thinking-text').textContent]);
    assert.match(shown[1], new RegExp(`depth ${shown[0]}: best so far 9,9`));
    const latency = await clickUntilIdle(page);
    assert.ok(latency < 1000, `${latency} ms`);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('Zelvora Plus', () => {
  test('a game on 15 x 15 played by clicks until a five; its report under the board', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '500' });
    await page.selectOption('#size', '15');
    await idle(page);
    assert.equal(await page.getAttribute('#board', 'data-size'), '15');
    await clickCell(page, '7,7');
    await idle(page);
    for (let turn = 0; turn < 60 && !/Game over/.test(await status(page)); turn++) {
      const board = await stones(page);
      const count = board.length;
      assert.equal(count % 2, 0, 'the engine answered every move');
      const cell = nextToLastStone(board, 15);
      await clickCell(page, cell);
      await idle(page);
      const now = await stones(page);
      assert.equal(now[count].cell, cell);
      if (!/Game over: Black/.test(await status(page))) assert.equal(now[count + 1].colour, 'white');
    }
    assert.match(await status(page), /Game over: White has five in a row/);
    await assertMarkedFive(page, 'white');

    // Every move the engine answered is a white stone, in order, each after
    // its search report; the page read the last report into the panel.
    const log = await engineLog(page);
    const received = receivedLines(log);
    const board = await stones(page);
    assert.deepEqual(received.filter((l) => /^\d+,\d+$/.test(l)), board.filter((s) => s.colour === 'white').map((s) => s.cell));
    // A report line after each iteration; the one before a move is its report.
    const reports = received.filter((l, i) => /^MESSAGE depth /.test(l) && /^\d+,\d+$/.test(received[i + 1] ?? ''));
    assert.equal(reports.length, board.length / 2);
    await assertPanelShows(page, reports.at(-1).split(' '), assert);
    const sent = sentLines(log);
    assert.deepEqual(sent.slice(0, 5), ['START 15', 'INFO timeout_match 0', 'INFO rule 0', 'INFO show_detail 1', 'INFO timeout_turn 500']);
    assert.equal(sent.filter((l) => l.startsWith('START')).length, 1, 'one game, one START');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('Stop makes the engine answer within a second, with its search report shown', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '30000', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8');
    await page.click('#load');
    await page.click('#engine-move');
    // While it thinks: its best move so far, from its live reports.
    await page.waitForFunction(() => /best so far \d+,\d+/.test(document.getElementById('thinking-text').textContent));
    assert.equal(await page.isDisabled('#stop'), false);
    const latency = await clickUntilIdle(page);
    assert.ok(latency < 1000, `${latency} ms`);
    assert.equal((await stones(page)).length, 6);
    assert.notEqual(await page.textContent('#report-depth'), '–');
    assert.ok(sentLines(await engineLog(page)).includes('YXSTOP'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('undo takes two stones back by TAKEBACK; the engine answers the next move by TURN', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '500' });
    await clickCell(page, '9,9');
    await idle(page);
    await clickCell(page, '12,3');
    await idle(page);
    const before = await stones(page);
    assert.equal(before.length, 4);
    await page.click('#undo');
    await idle(page);
    assert.deepEqual(await stones(page), before.slice(0, 2));
    await clickCell(page, '3,12');
    await idle(page);
    const after = await stones(page);
    assert.equal(after.length, 4);
    assert.equal(after[2].cell, '3,12');
    const log = await engineLog(page);
    const sent = sentLines(log);
    assert.deepEqual(sent.slice(sent.indexOf(`TAKEBACK ${before[3].cell}`)), [`TAKEBACK ${before[3].cell}`, 'TAKEBACK 12,3', 'TURN 3,12']);
    assert.equal(sent.filter((l) => l.startsWith('START')).length, 1);
    // The engine took both stones back itself: OK to each.
    const received = receivedLines(log);
    assert.deepEqual(received.filter((l) => l === 'OK').length, 3, received.join('\n'));
    assert.equal(received.at(-1), after[3].cell);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test("the heat map shows the engine's n best moves, as its NBEST lines rank them", async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '1000', side: 'none' });
    await page.check('#numbers');
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8 11,11 11,8');
    await page.click('#load');
    await page.click('#engine-move');
    await idle(page);
    const board = await stones(page);
    assert.equal(board.length, 8);
    await page.click('#analyse');
    await idle(page);
    const log = await engineLog(page);
    const sent = sentLines(log);
    const owner = (s) => (s.colour === 'black' ? 1 : 2);
    assert.deepEqual(sent.slice(sent.lastIndexOf('YXBOARD')), ['YXBOARD', ...board.map((s) => `${s.cell},${owner(s)}`), 'DONE', 'YXNBEST 5']);
    const nbest = receivedLines(log).filter((l) => l.startsWith('MESSAGE NBEST ')).map((l) => l.split(' '));
    assert.equal(nbest.length, 5);
    const heat = await page.$$eval('[data-candidate]', (nodes) => nodes.map((n) => [n.dataset.candidate, n.getAttribute('fill')]));
    assert.deepEqual(heat.map(([cell]) => cell).sort(), nbest.map((words) => words[3]).sort());
    // Red for the best of the candidates the engine reported.
    const list = await page.$$eval('#candidates li', (items) => items.map((i) => i.textContent));
    assert.equal(list.length, 5);
    assert.deepEqual(heat[0], [list[0].split(' ')[0], 'hsl(0, 85%, 55%)']);
    assert.match(await status(page), /The 5 best moves for Black/);
    // The panel shows the engine's last report: the best candidate's line,
    // or a later one of the search (once the engine reports while it
    // thinks there too).
    const report = receivedLines(log).filter((l) => /^MESSAGE (NBEST 1 |depth )/.test(l)).at(-1).split(' ');
    assert.equal(await page.textContent('#report-pv'), report.slice(report.indexOf('pv') + 1).join(' '));

    // The picture for the README, at 1280 x 800: the engine's last report,
    // the heat map with its depths, move numbers on, the move list and the
    // evaluation graph; then the protocol log, a drawer over the panel.
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.$eval('.more', (panel) => (panel.scrollTop = 0));
    await keepScreenshot(page, 'screenshot.png');
    await page.click('#open-log');
    assert.equal(await page.isVisible('#log'), true);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('standard and caro are offered with Plus, and the game tells it its rule', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '500', side: 'black' });
    for (const rule of ['0', '1', '8']) assert.equal(await page.$eval(`#rule option[value="${rule}"]`, (o) => o.disabled), false, rule);
    await page.selectOption('#rule', '8');
    await idle(page);
    assert.equal((await stones(page)).length, 1, 'the engine opened as Black');
    assert.ok(sentLines(await engineLog(page)).includes('INFO rule 8'));
    // The classic engine plays freestyle only.
    await page.selectOption('#engine', 'classic');
    assert.equal(await page.$eval('#rule option[value="8"]', (o) => o.disabled), true);
    assert.equal(await page.inputValue('#rule'), '0');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  // The same lines to the module in the browser and to the native binary,
  // the search bounded by nodes or depth (the clock far off): the same
  // replies, but for the clock's own fields (time, nodes per second).
  test('its replies in the browser are the native binary\'s to the same lines', async () => {
    assert.ok(existsSync(nativePlus), `${nativePlus} is missing`);
    const sessions = [
      ['START 15', 'INFO timeout_turn 600000', 'INFO max_node 150000', 'INFO show_detail 1', 'BOARD', '7,7,2', '8,8,1', '8,7,2', 'DONE', 'TURN 6,6', 'TAKEBACK 6,6', 'TURN 9,9'],
      ['START 20', 'INFO timeout_turn 600000', 'INFO max_depth 6', ...readFileSync(join(repoRoot, 'bench', 'positions', 'p04.txt'), 'latin1').split(/\r\n|\n/).filter((l) => l !== '')],
      ['START 15', 'INFO timeout_turn 600000', 'INFO max_node 40000', 'INFO rule 8', 'YXBOARD', '7,7,1', '8,8,2', '7,8,1', '8,7,2', 'DONE', 'YXNBEST 3'],
      ['START 15', 'INFO timeout_turn 600000', 'INFO max_node 60000', 'INFO rule 1', 'BEGIN', 'TURN 8,8', 'TURN 6,8'],
    ];
    const page = await openPage(browser, site.url, { side: 'none' });
    const clockless = (line) => line.replace(/ n\/s \d+ tm \d+ /, ' ');
    // While it thinks Plus also reports every 500 ms, as the clock goes: of
    // its report lines only the one before each move is compared.
    const moveReports = (replies) =>
      replies.filter((l, i) => !/^MESSAGE depth /.test(l) || /^\d+,\d+$/.test(replies[i + 1] ?? '')).map(clockless);
    for (const lines of sessions) {
      const browserLines = moveReports((await workerReplies(page, lines)).flat());
      assert.deepEqual(browserLines, moveReports(nativeReplies(lines, nativePlus)), lines.join('\n'));
      assert.ok(browserLines.some((l) => /^\d+,\d+$/.test(l)));
    }
    await page.context().close();
  });
});
