// The page as a player's board, in headless Chromium: the layout at the
// usual window sizes, the live report, the analysis and its stop, the move
// list, .psq records, keyboard and touch play, renju's forbidden points,
// levels and clocks. Most run against the stand-in engine
// (fixtures/stand_in_plus.js served as zelvora-plus.js), whose reports come
// at a known pace; those marked "Zelvora Plus" run the real module.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  clickCell,
  clickUntilIdle,
  engineLog,
  idle,
  keepScreenshot,
  launchBrowser,
  lastReport,
  openPage,
  outputDir,
  receivedLines,
  repoRoot,
  sentLines,
  serveSite,
  siteDir,
  status,
  stones,
} from './support.mjs';

let site;
let standIn;
let browser;

before(async () => {
  for (const module of ['zelvora-classic.wasm', 'zelvora-plus.wasm'])
    assert.ok(existsSync(join(siteDir, module)), `no ${module} in ${siteDir}: bash scripts/build-web.sh`);
  site = await serveSite();
  standIn = await serveSite(siteDir, { extra: { 'zelvora-plus.js': join(repoRoot, 'web', 'tests', 'fixtures', 'stand_in_plus.js') } });
  browser = await launchBrowser();
  mkdirSync(outputDir, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (site) site.server.close();
  if (standIn) standIn.server.close();
});

const box = (page, selector) => page.$eval(selector, (n) => {
  const r = n.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});

// What a player must see without scrolling.
const InView = ['#board', '#status', '#report', '#new-game', '#undo', '#engine-move', '#stop', '#analyse-live', '#thinking'];

async function assertInView(page, { width, height }, label, selectors = InView) {
  for (const selector of selectors) {
    const b = await box(page, selector);
    assert.ok(b.width > 0 && b.height > 0, `${label}: ${selector} is drawn`);
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width + 0.5 && b.bottom <= height + 0.5, `${label}: ${selector} ${JSON.stringify(b)}`);
  }
  // Scrolled to the top: nothing above needs a scroll to show these.
  assert.equal(await page.evaluate(() => window.scrollY), 0);
}

describe('layout', () => {
  const sizes = [
    { width: 1280, height: 800 },
    { width: 1366, height: 768 },
    { width: 390, height: 844 },
  ];
  for (const viewport of sizes) {
    test(`at ${viewport.width} x ${viewport.height} the board, the turn, the report and the main buttons are in view; the log pushes nothing`, async () => {
      const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', viewport });
      await clickCell(page, '9,9');
      await idle(page);
      await assertInView(page, viewport, 'after a move');
      // On a desktop the page itself never scrolls: the side panel's lower
      // part does.
      if (viewport.width > 1000) assert.ok(await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight));
      assert.match(await status(page), /your turn/);
      assert.notEqual(await page.textContent('#report-depth'), '–');
      // The board is as large as the window lets it be: most of the
      // smaller side of what is left beside or below the panel.
      const board = await box(page, '#board');
      assert.ok(board.width >= Math.min(viewport.width, viewport.height) * 0.85, JSON.stringify(board));
      const before = {};
      for (const selector of InView) before[selector] = await box(page, selector);
      await page.click('#open-log');
      assert.equal(await page.isVisible('#log'), true);
      assert.match(await page.textContent('#log'), /> TURN 9,9/);
      for (const selector of InView) assert.deepEqual(await box(page, selector), before[selector], `${selector} moved`);
      const drawer = await box(page, '#log-drawer');
      assert.ok(drawer.right <= viewport.width + 0.5 && drawer.bottom <= viewport.height + 0.5);
      await page.click('#close-log');
      assert.equal(await page.isVisible('#log'), false);
      // While the engine thinks, its report is there too.
      await page.selectOption('#time', '30000');
      await clickCell(page, '3,3');
      await page.waitForFunction(() => Number(document.getElementById('report-depth').textContent) >= 2);
      await assertInView(page, viewport, 'while thinking');
      await clickUntilIdle(page);
      // Every rule's name shows whole in its list.
      const rule = await page.$eval('#rule', (select) => ({ scroll: select.scrollWidth, client: select.clientWidth }));
      assert.ok(rule.scroll <= rule.client, JSON.stringify(rule));
      for (const selector of ['#rule', '#engine', '#level', '#coords']) {
        const [field, list] = [await box(page, '.more fieldset'), await box(page, selector)];
        assert.ok(list.right <= field.right, `${selector} sticks out of its panel`);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

describe('an engine that reports while it thinks (the stand-in)', () => {
  test('the report updates while it thinks: depth, nodes, speed, time, evaluation bar, variation as ghost stones', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '30000', side: 'none' });
    await page.fill('#moves', '9,9 10,10');
    await page.click('#load');
    await page.check('#show-pv');
    await page.click('#engine-move');
    const read = () =>
      page.evaluate(() => ({
        depth: Number(document.getElementById('report-depth').textContent),
        sel: document.getElementById('report-seldepth').textContent,
        nodes: document.getElementById('report-nodes').textContent,
        speed: document.getElementById('report-speed').textContent,
        time: document.getElementById('report-time').textContent,
        evaluation: document.getElementById('report-evaluation').textContent,
        bar: document.getElementById('eval-bar-black').style.width,
        chance: document.getElementById('win-chance').textContent,
        thinking: document.getElementById('thinking-text').textContent,
        ghosts: [...document.querySelectorAll('[data-ghost]')].map((g) => `${g.dataset.ghost} ${g.dataset.colour} ${g.textContent}`),
        busy: document.body.dataset.thinking,
      }));
    await page.waitForFunction(() => Number(document.getElementById('report-depth').textContent) >= 2);
    const first = await read();
    await page.waitForFunction((d) => Number(document.getElementById('report-depth').textContent) >= d + 2, first.depth);
    const later = await read();
    assert.equal(later.busy, 'move', 'still thinking');
    // The stand-in's report of depth d: d-(d+3), ev 5d for the side to
    // move (Black), 1000d nodes, the centre's nearest empty point first.
    for (const shown of [first, later]) {
      assert.equal(shown.sel, String(shown.depth + 3));
      assert.equal(shown.evaluation, String(5 * shown.depth));
      assert.equal(shown.nodes, (1000 * shown.depth).toLocaleString('en'));
      assert.match(shown.speed, /^[\d,]+$/);
      assert.match(shown.time, /^\d+\.\d s$/);
      const chance = 1 / (1 + Math.exp((-5 * shown.depth) / 300));
      assert.equal(shown.bar, `${Math.round(chance * 100)}%`);
      assert.match(shown.chance, new RegExp(`^Black ${Math.round(chance * 100)}%`));
      assert.match(shown.thinking, new RegExp(`depth ${shown.depth}: best so far 10,9`));
      // The variation from Black's move: 1 black, 2 white, numbered.
      assert.deepEqual(shown.ghosts, ['10,9 black 1', '9,10 white 2']);
    }
    assert.notEqual(later.nodes, first.nodes);
    assert.ok(later.depth > first.depth);
    await clickUntilIdle(page);
    // After the move: the variation goes on from the move played.
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9', '10,10', '10,9']);
    assert.deepEqual(await page.$$eval('[data-ghost]', (g) => g.map((n) => n.dataset.ghost)), ['9,10']);
    await page.uncheck('#show-pv');
    assert.equal(await page.$$eval('[data-ghost]', (g) => g.length), 0);
    // The evaluation graph has the move's point: Black's chance after two moves.
    const points = await page.$$eval('[data-ply]', (n) => n.filter((p) => p.tagName === 'circle').map((p) => p.dataset.ply));
    assert.deepEqual(points, ['2']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the analysis deepens round by round at equal depth, the heat map showing depths; Stop ends it within a second', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '1000', side: 'none' });
    await page.fill('#moves', '9,9 10,10');
    await page.click('#load');
    await page.click('#analyse-live');
    assert.equal(await page.getAttribute('#analyse-live', 'aria-pressed'), 'true');
    // The heat map of round 3 at least: every candidate searched alike.
    await page.waitForFunction(() => {
      const depths = [...document.querySelectorAll('[data-candidate]')].map((n) => Number(n.dataset.depth));
      return depths.length === 5 && depths.every((d) => d === depths[0]) && depths[0] >= 3;
    });
    // Read at once: a new round's candidates come every 80 ms.
    const [depths, list] = await page.evaluate(() => [
      [...document.querySelectorAll('[data-candidate]')].map((c) => Number(c.dataset.depth)),
      [...document.querySelectorAll('#candidates li')].map((i) => i.textContent),
    ]);
    assert.ok(list.length >= 5);
    // The deepest first: the round under way's candidates before the last round's.
    assert.match(list[0], new RegExp(`^10,9 +\\d+ +depth ${depths[0]}$`));
    assert.deepEqual(depths, [...depths].sort((a, b) => b - a));
    const latency = await clickUntilIdle(page);
    assert.ok(latency < 1000, `${latency} ms`);
    const sent = sentLines(await engineLog(page));
    // One position, then rounds of max_depth d and YXNBEST, the turn unbounded.
    const from = sent.indexOf('YXBOARD');
    assert.deepEqual(sent.slice(from - 2, from + 9), [
      'INFO timeout_turn 2147483647',
      'INFO max_depth 1',
      'YXBOARD', '9,9,1', '10,10,2', 'DONE',
      'YXNBEST 5',
      'INFO max_depth 2', 'YXNBEST 5',
      'INFO max_depth 3', 'YXNBEST 5',
    ]);
    assert.equal(sent.filter((l) => l === 'YXBOARD').length, 1);
    assert.ok(sent.includes('YXSTOP'));
    const heat = await page.$$eval('[data-candidate]', (n) => n.map((c) => [c.dataset.candidate, c.dataset.depth, c.getAttribute('fill')]));
    assert.ok(heat.length >= 5);
    assert.match(await status(page), /^Analysis of Black's move, \d+ rounds: best 10,9/);
    assert.equal(await page.getAttribute('#analyse-live', 'aria-pressed'), 'false');
    // The next move goes out with its limits back: no depth bound, the turn's time.
    await page.click('#engine-move');
    await idle(page);
    const after = sentLines(await engineLog(page));
    const tail = after.slice(after.lastIndexOf('YXSTOP') + 1);
    assert.ok(tail.includes('INFO timeout_turn 1000') && tail.includes('INFO max_depth 0'), tail.join(' / '));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a move played while analysing is analysed next; Escape stops', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', side: 'none' });
    await page.click('#analyse-live');
    await page.waitForSelector('[data-candidate]');
    await clickCell(page, '2,2');
    // A click during an analysis first waits for the engine to stop it: the
    // old candidates and the thinking mark stay up until the stone is down,
    // so wait for the stone too.
    await page.waitForFunction(
      () => document.querySelector('[data-stone="2,2"]') !== null && document.querySelectorAll('[data-candidate]').length > 0 && document.body.dataset.thinking === 'analysis',
    );
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['2,2']);
    await page.keyboard.press('Escape');
    await idle(page, 3000);
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.lastIndexOf('YXBOARD')).slice(0, 3), ['YXBOARD', '2,2,2', 'DONE']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('steps through the move list during an analysis: it follows to where the steps end', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8');
    await page.click('#load');
    await page.click('#analyse-live');
    await page.waitForSelector('[data-candidate]');
    await page.click('#position');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => document.querySelectorAll('[data-stone]').length === 2 && document.querySelectorAll('[data-candidate]').length > 0);
    assert.equal(await page.getAttribute('body', 'data-thinking'), 'analysis');
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.lastIndexOf('YXBOARD')).slice(0, 4), ['YXBOARD', '9,9,1', '10,10,2', 'DONE']);
    await page.keyboard.press('Escape');
    await idle(page, 3000);
    assert.match(await page.textContent('#position'), /Move 2 of 5/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('undo of the engine’s opening move: the engine opens again', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', side: 'black' });
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9']);
    assert.equal(await page.isDisabled('#undo'), false);
    await page.click('#undo');
    await idle(page);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['9,9']);
    assert.match(await status(page), /White to move: your turn/);
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.indexOf('TAKEBACK 9,9')), ['TAKEBACK 9,9', 'BEGIN']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('renju: Black’s forbidden points from YXSHOWFORBID are drawn, named and refused', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', side: 'white' });
    await page.selectOption('#size', '15');
    await page.selectOption('#rule', '4');
    await idle(page);
    assert.match(await page.textContent('#rule-note'), /double three/);
    assert.deepEqual(await page.$$eval('[data-forbidden]', (n) => n.map((f) => f.dataset.forbidden)), ['0,0', '14,0']);
    assert.match(await page.getAttribute('[data-cell="0,0"]', 'aria-label'), /empty, forbidden for Black/);
    await clickCell(page, '0,0');
    assert.match(await status(page), /Not played: 0,0 is a forbidden point for Black under renju/);
    assert.equal((await stones(page)).length, 0);
    await clickCell(page, '5,5');
    await idle(page);
    assert.equal((await stones(page)).length, 2);
    const sent = sentLines(await engineLog(page));
    assert.ok(sent.includes('INFO rule 4'));
    assert.equal(sent.filter((l) => l === 'YXSHOWFORBID').length, 2, sent.join(' / '));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('playing levels and clocks: max_node, timeout_match and time_left go out; a player out of time loses', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', side: 'white' });
    // The page's clock reads the tick source the test sets.
    await page.evaluate(async () => {
      const clock = await import('./js/clock.js');
      window.testNow = 0;
      clock.setTickSource(() => window.testNow);
    });
    await page.selectOption('#level', '10000');
    await page.selectOption('#clock', '60000');
    assert.equal(await page.isVisible('#clocks'), true);
    assert.equal(await page.textContent('#clock-black .clock-time'), '1:00');
    assert.equal(await page.getAttribute('#clock-black', 'data-running'), 'yes');
    await page.evaluate(() => (window.testNow += 5000));
    await clickCell(page, '9,9');
    await idle(page);
    const sent = sentLines(await engineLog(page));
    assert.deepEqual(sent.slice(sent.indexOf('START 20'), sent.indexOf('START 20') + 3), ['START 20', 'INFO timeout_match 60000', 'INFO rule 0']);
    assert.ok(sent.includes('INFO max_node 10000'));
    const turn = sent.indexOf('TURN 9,9');
    assert.equal(sent[turn - 1], 'INFO time_left 60000');
    // The game's clock does not bound an analysis; the next move has it again.
    await page.selectOption('#side', 'none');
    await page.click('#analyse');
    await idle(page);
    await page.click('#engine-move');
    await idle(page);
    const more = sentLines(await engineLog(page)).slice(turn + 1);
    const nbest = more.indexOf('YXNBEST 5');
    assert.ok(more.slice(0, nbest).includes('INFO timeout_match 0'), more.join(' / '));
    const board = more.lastIndexOf('BOARD');
    assert.deepEqual(more.slice(nbest + 1).filter((l) => /^INFO (timeout_match|time_left)/.test(l)), ['INFO timeout_match 60000', 'INFO time_left 55000']);
    assert.ok(board > nbest);
    await page.click('#undo');
    await idle(page);
    await page.selectOption('#side', 'white');
    await page.waitForFunction(() => document.querySelector('#clock-black .clock-time').textContent === '0:55');
    assert.equal(await page.getAttribute('#clock-black', 'data-running'), 'yes');
    await page.evaluate(() => (window.testNow += 56000));
    await page.waitForFunction(() => /Game over: Black ran out of time, White wins/.test(document.getElementById('status').textContent));
    assert.equal(await page.getAttribute('#clock-black', 'data-flagged'), 'yes');
    await clickCell(page, '3,3');
    assert.match(await status(page), /Not played: the game is over: Black ran out of time/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the game as a record', () => {
  test('the move list steps through the game by clicks, buttons and keys; a move from earlier starts a new line', async () => {
    const page = await openPage(browser, site.url, { engine: null, side: 'none' });
    assert.equal(await page.inputValue('#engine'), 'plus', 'Zelvora Plus is the default opponent');
    await page.selectOption('#engine', 'none');
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8');
    await page.click('#load');
    const cells = async () => (await stones(page)).map((s) => s.cell).join(' ');
    const current = () => page.$eval('#move-list [aria-current="true"]', (b) => b.dataset.ply).catch(() => null);
    assert.equal(await page.$$eval('#move-list button', (b) => b.length), 5);
    assert.equal(await current(), '5');
    await page.click('#move-list [data-ply="2"]');
    assert.equal(await cells(), '9,9 10,10');
    assert.equal(await current(), '2');
    assert.match(await page.textContent('#position'), /Move 2 of 5/);
    assert.match(await status(page), /Move 2 of 5 shown. Black to move: a move here starts a new line/);
    const steps = [
      ['#back', '9,9'], ['#first', ''], ['#forward', '9,9'], ['#last', '9,9 10,10 9,10 10,9 8,8'],
    ];
    for (const [button, expected] of steps) {
      await page.click(button);
      assert.equal(await cells(), expected, button);
    }
    // The keys, with the focus outside the board and the fields.
    await page.click('#position');
    const keys = [['ArrowLeft', 4], ['ArrowLeft', 3], ['Home', 0], ['ArrowRight', 1], ['End', 5], ['ArrowRight', 5]];
    for (const [key, ply] of keys) {
      await page.keyboard.press(key);
      assert.equal((await stones(page)).length, ply, key);
    }
    // The evaluation graph goes to the move under the click.
    const graph = await box(page, '#eval-graph');
    await page.click('#eval-graph', { position: { x: 1, y: graph.height / 2 } });
    assert.equal((await stones(page)).length, 0);
    await page.click('#eval-graph', { position: { x: graph.width * 0.6, y: graph.height / 2 } });
    assert.equal((await stones(page)).length, 3);
    await page.click('#eval-graph', { position: { x: graph.width - 1, y: graph.height / 2 } });
    assert.equal((await stones(page)).length, 5);
    // From move 3 a new move drops moves 4 and 5.
    await page.click('#move-list [data-ply="3"]');
    await clickCell(page, '0,0');
    assert.equal(await cells(), '9,9 10,10 9,10 0,0');
    assert.equal(await page.$$eval('#move-list button', (b) => b.length), 4);
    await page.click('#copy');
    assert.equal(await page.inputValue('#moves'), '9,9 10,10 9,10 0,0');
    // Letters and numbers: the list, the board's edges and the reader's labels.
    await page.selectOption('#coords', 'letters');
    assert.deepEqual(await page.$$eval('#move-list button', (b) => b.map((n) => n.textContent)), ['1. j11', '2. k10', '3. j10', '4. a20']);
    assert.equal(await page.textContent('[data-label="x0"]'), 'a');
    assert.equal(await page.textContent('[data-label="y0"]'), '20');
    assert.equal(await page.getAttribute('[data-cell="9,9"]', 'aria-label'), 'j11, black stone, move 1');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a .psq record saved and opened again is the same game; a faulty one is refused', async () => {
    const page = await openPage(browser, site.url, { engine: 'none', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8 0,19');
    await page.click('#load');
    await page.click('#move-list [data-ply="3"]');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-psq')]);
    assert.equal(download.suggestedFilename(), 'zelvora-game.psq');
    const file = join(outputDir, 'game.psq');
    await download.saveAs(file);
    const text = readFileSync(file, 'latin1');
    const lines = text.split('\r\n');
    assert.equal(lines[0], 'Piskvorky 20x20, 11:11, 0');
    // The whole line, 1-based, though an earlier position is shown.
    assert.deepEqual(lines.slice(1, -1).map((l) => l.split(',').slice(0, 2).join(',')), ['10,10', '11,11', '10,11', '11,10', '9,9', '1,20']);
    assert.ok(lines.slice(1, -1).every((l) => /^\d+,\d+,\d+$/.test(l)));
    assert.match(await page.textContent('#notice'), /Saved 6 moves as zelvora-game.psq/);
    await page.click('#new-game');
    assert.equal((await stones(page)).length, 0);
    await page.setInputFiles('#import-psq', file);
    await page.waitForFunction(() => /Loaded a .psq record of 6 moves/.test(document.getElementById('status').textContent));
    assert.equal((await stones(page)).map((s) => s.cell).join(' '), '9,9 10,10 9,10 10,9 8,8 0,19');
    // A 15 x 15 record sets the board's size; a faulty one keeps the game.
    const small = join(outputDir, 'small.psq');
    writeFileSync(small, 'Piskvorky 15x15, 11:11, 0\n8,8,100\n9,9,200\n');
    await page.setInputFiles('#import-psq', small);
    await page.waitForFunction(() => document.getElementById('size').value === '15');
    assert.equal((await stones(page)).map((s) => s.cell).join(' '), '7,7 8,8');
    // Plus plays any size from 5 to 20: a 9 x 9 record brings its board.
    await page.selectOption('#engine', 'plus');
    await page.fill('#moves', 'Piskvorky 9x9, 11:11, 0\n5,5,0\n');
    await page.click('#load');
    await idle(page);
    assert.equal(await page.inputValue('#size'), '9');
    assert.equal(await page.getAttribute('#board', 'data-size'), '9');
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['4,4']);
    // The classic engine plays 20 x 20 only.
    await page.selectOption('#engine', 'classic');
    await page.fill('#moves', 'Piskvorky 15x15, 11:11, 0\n8,8,0\n');
    await page.click('#load');
    assert.match(await status(page), /Not loaded: Zelvora classic does not play 15 × 15/);
    await page.selectOption('#engine', 'none');
    await page.fill('#moves', 'Piskvorky 15x15, 11:11, 0\n8,8,0\n9,9,0\n');
    await page.click('#load');
    assert.equal((await stones(page)).length, 2);
    await page.fill('#moves', 'Piskvorky 15x15, 11:11, 0\n8,8,0\n8,8,0\n');
    await page.click('#load');
    assert.match(await status(page), /Not loaded: line 3, move 2 "8,8,0": 7,7 is taken.*The game on the board is kept/);
    assert.equal((await stones(page)).length, 2);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('Copy, Save PNG and Save .psq leave the game-over message alone', async () => {
    const page = await openPage(browser, site.url, { engine: 'none', side: 'none' });
    await page.fill('#moves', '0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0');
    await page.click('#load');
    const over = await status(page);
    assert.match(over, /Game over: Black has five in a row/);
    await page.click('#copy');
    assert.equal(await status(page), over);
    assert.match(await page.textContent('#notice'), /Copied 9 moves/);
    await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
    await page.waitForFunction(() => /zelvora-board.png/.test(document.getElementById('notice').textContent));
    assert.equal(await status(page), over);
    await Promise.all([page.waitForEvent('download'), page.click('#export-psq')]);
    assert.equal(await status(page), over);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('keyboard, screen readers and touch', () => {
  test('the board is played from the keyboard: arrows move the cursor, Enter plays, every point is described', async () => {
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', side: 'white' });
    await page.selectOption('#size', '15');
    await page.focus('#board');
    assert.equal(await page.getAttribute('#board', 'role'), 'grid');
    assert.equal(await page.$$eval('#board [role="row"]', (rows) => rows.length), 15);
    assert.equal(await page.$$eval('#board [role="gridcell"]', (cells) => cells.length), 225);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.getAttribute('[data-cursor]', 'data-cursor'), '7,7');
    for (const key of ['ArrowUp', 'ArrowUp', 'ArrowLeft']) await page.keyboard.press(key);
    assert.equal(await page.getAttribute('[data-cursor]', 'data-cursor'), '6,5');
    assert.equal(await page.getAttribute('#board', 'aria-activedescendant'), 'cell-6-5');
    assert.equal(await page.textContent('#notice'), '6,5, empty');
    await page.keyboard.press('Enter');
    await idle(page);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['6,5', '7,7']);
    assert.equal(await page.getAttribute('[data-cell="6,5"]', 'aria-label'), '6,5, black stone, move 1');
    assert.equal(await page.getAttribute('[data-cell="7,7"]', 'aria-label'), '7,7, white stone, move 2');
    // The cursor stays put; a taken point is refused as a click would be.
    await page.keyboard.press('Space');
    assert.match(await status(page), /Not played: 6,5 is taken by Black's move 1/);
    // Escape stops the engine from the board.
    await page.selectOption('#time', '30000');
    await page.focus('#board');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.thinking === 'move');
    await page.keyboard.press('Escape');
    await idle(page, 3000);
    assert.equal((await stones(page)).length, 4);
    assert.ok(sentLines(await engineLog(page)).includes('YXSTOP'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('on a touch screen a tap shows the stone first; a second tap or Place plays it; zoomed, points are 32 px apart', async () => {
    const viewport = { width: 390, height: 844 };
    const page = await openPage(browser, standIn.url, { engine: 'plus', time: '500', side: 'white', viewport, touch: true });
    await page.tap('[data-cell="9,9"]');
    assert.deepEqual(await stones(page), []);
    assert.equal(await page.getAttribute('[data-pending]', 'data-pending'), '9,9');
    assert.equal(await page.isVisible('#confirm-bar'), true);
    assert.match(await page.textContent('#confirm-text'), /Black at 9,9/);
    // A tap beside it moves the stone that waits; nothing is sent.
    await page.tap('[data-cell="10,9"]');
    assert.equal(await page.getAttribute('[data-pending]', 'data-pending'), '10,9');
    assert.equal(sentLines(await engineLog(page)).filter((l) => l.startsWith('TURN') || l === 'BOARD').length, 0);
    await page.tap('[data-cell="10,9"]');
    await idle(page);
    assert.deepEqual((await stones(page)).map((s) => s.cell), ['10,9', '9,9']);
    assert.equal(await page.$$eval('[data-pending]', (n) => n.length), 0);
    // Place confirms; Cancel takes the waiting stone away.
    await page.tap('[data-cell="3,3"]');
    await page.tap('#cancel-move');
    assert.equal(await page.$$eval('[data-pending]', (n) => n.length), 0);
    await page.tap('[data-cell="3,4"]');
    await page.tap('#confirm-move');
    await idle(page);
    assert.equal((await stones(page))[2].cell, '3,4');
    // Unzoomed the 20 x 20 board is narrower than 32 px a point; zoomed it is not.
    const spacing = async () => {
      const [a, b] = [await box(page, '[data-cell="5,5"]'), await box(page, '[data-cell="6,5"]')];
      return b.left - a.left;
    };
    assert.ok((await spacing()) < 32);
    await page.tap('#zoom');
    assert.ok((await spacing()) >= 32, `${await spacing()} px`);
    assert.equal(await page.getAttribute('#zoom', 'aria-pressed'), 'true');
    // The zoomed board scrolls inside its frame: the status and buttons stay.
    await assertInView(page, viewport, 'zoomed', ['#board-frame', ...InView.filter((s) => s !== '#board')]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// Against the real module. The ones that need the engine's live report
// lines and the stop of a whole YXNBEST wait for the engine to write them.
describe('Zelvora Plus as a player meets it', () => {
  test('on a phone: a game tapped and confirmed, the report and the variation in view', async () => {
    const viewport = { width: 390, height: 844 };
    const page = await openPage(browser, site.url, { engine: 'plus', time: '1000', side: 'white', viewport, touch: true });
    await page.selectOption('#size', '15');
    await page.check('#show-pv');
    let played = 0;
    for (const cell of ['7,7', '8,6', '6,8', '9,5', '5,9']) {
      if (played === 3) break;
      if ((await stones(page)).some((s) => s.cell === cell)) continue;
      played++;
      await page.tap(`[data-cell="${cell}"]`);
      assert.equal(await page.getAttribute('[data-pending]', 'data-pending'), cell);
      await page.tap(`[data-cell="${cell}"]`);
      await idle(page);
      if (/Game over/.test(await status(page))) break;
    }
    const board = await stones(page);
    assert.ok(board.length >= 4 && board.length % 2 === 0, board.map((s) => s.cell).join(' '));
    await assertInView(page, viewport, 'a phone game');
    assert.notEqual(await page.textContent('#report-pv'), '–');
    await keepScreenshot(page, 'screenshot-phone.png');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('renju: the double three is drawn as forbidden for Black', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '500', side: 'none' });
    await page.selectOption('#size', '15');
    await page.selectOption('#rule', '4');
    await page.fill('#moves', '7,7 0,0 8,7 14,0 9,8 0,14 9,9 14,14');
    await page.click('#load');
    await idle(page);
    const forbidden = await page.$$eval('[data-forbidden]', (n) => n.map((f) => f.dataset.forbidden));
    assert.ok(forbidden.includes('9,7'), forbidden.join(' '));
    assert.ok(receivedLines(await engineLog(page)).some((l) => /^FORBID \d*$/.test(l)));
    await clickCell(page, '9,7');
    assert.match(await status(page), /forbidden point for Black/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a beatable level: the novice answers within its node budget', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '30000', side: 'white' });
    await page.selectOption('#level', '1000');
    await clickCell(page, '9,9');
    await idle(page, 20000);
    const report = await lastReport(page);
    // Its nodes: the budget, or a little past it where a node batch ends.
    assert.ok(Number(report[report.indexOf('n') + 1]) < 5000, report.join(' '));
    assert.ok(sentLines(await engineLog(page)).includes('INFO max_node 1000'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('while it thinks its report updates: depth, nodes, speed and time (needs the live report lines)', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '30000', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8');
    await page.click('#load');
    await page.click('#engine-move');
    await page.waitForFunction(() => document.getElementById('report-nodes').textContent !== '–', null, { timeout: 5000 });
    const first = await page.textContent('#report-nodes');
    await page.waitForFunction((n) => document.getElementById('report-nodes').textContent !== n, first, { timeout: 5000 });
    assert.equal(await page.getAttribute('body', 'data-thinking'), 'move');
    assert.match(await page.textContent('#report-speed'), /^[\d,]+$/);
    assert.match(await page.textContent('#report-time'), /^\d+\.\d s$/);
    assert.notEqual(await page.textContent('#report-pv'), '–');
    await clickUntilIdle(page);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('Stop ends "Show the 5 best moves" within a second, the candidates found so far kept (needs the stop of a whole YXNBEST)', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '30000', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8 11,11 11,8');
    await page.click('#load');
    await page.click('#analyse');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.equal(await page.getAttribute('body', 'data-thinking'), 'nbest');
    const latency = await clickUntilIdle(page, '#stop', 10000);
    assert.ok(latency < 1000, `${latency} ms`);
    const nbest = receivedLines(await engineLog(page)).filter((l) => l.startsWith('MESSAGE NBEST '));
    assert.equal(await page.$$eval('[data-candidate]', (n) => n.length), nbest.length);
    assert.ok(sentLines(await engineLog(page)).includes('YXSTOP'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the analysis deepens and Stop ends it within a second (needs the stop of a whole YXNBEST)', async () => {
    const page = await openPage(browser, site.url, { engine: 'plus', time: '1000', side: 'none' });
    await page.fill('#moves', '9,9 10,10 9,10 10,9 8,8 11,11 11,8');
    await page.click('#load');
    await page.click('#analyse-live');
    // Deep enough that a round takes a while.
    await page.waitForFunction(() => {
      const depths = [...document.querySelectorAll('[data-candidate]')].map((n) => Number(n.dataset.depth));
      return depths.length >= 5 && Math.max(...depths) >= 8;
    }, null, { timeout: 60000 });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const latency = await clickUntilIdle(page, '#stop', 10000);
    assert.ok(latency < 1000, `${latency} ms`);
    const list = await page.$$eval('#candidates li', (items) => items.map((i) => i.textContent));
    assert.ok(list.length >= 5 && list.every((l) => /depth \d+$/.test(l)), list.join(' / '));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
