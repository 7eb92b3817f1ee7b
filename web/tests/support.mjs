// What the browser tests share: a static file server for build/web on
// 127.0.0.1, Debian's Chromium driven by playwright-core, the page's board
// and protocol log read back, and the native engine run on the same lines.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { copyFileSync, existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const repoRoot = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const siteDir = process.env.ZELVORA_WEB_DIR || join(repoRoot, 'build', 'web');
export const nativeEngine = process.env.ZELVORA_NATIVE_ENGINE || join(repoRoot, 'build', 'release', 'pbrain-zelvora');
export const nativePlus = process.env.ZELVORA_NATIVE_PLUS || join(repoRoot, 'build', 'release', 'pbrain-zelvora-plus');
export const outputDir = join(repoRoot, 'build', 'web-test');

const MimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the folder as any static host would: no special headers. Files
// named in `missing` are answered 404, as if the build had left them out;
// `extra` maps further names to files served under them.
export function serveSite(dir = siteDir, { missing = [], extra = {} } = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const name = path.replace(/^\//, '');
    const file = name in extra ? extra[name] : normalize(join(dir, path.endsWith('/') ? `${path}index.html` : path));
    const hidden = missing.some((missingName) => file === join(dir, missingName));
    if (hidden || !(name in extra || file.startsWith(dir)) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': MimeTypes[extname(file)] || 'application/octet-stream' });
    response.end(request.method === 'HEAD' ? undefined : readFileSync(file));
  });
  return new Promise((done) =>
    server.listen(0, '127.0.0.1', () => done({ server, url: `http://127.0.0.1:${server.address().port}/` })),
  );
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.ZELVORA_CHROMIUM || '/usr/bin/chromium',
    // As root Chromium runs only without its sandbox; the page is our own.
    args: ['--no-sandbox'],
  });
}

// A fresh page with the engines loaded; `errors` collects what the page
// throws, which every test expects to stay empty. `engine` is chosen in the
// page (the classic engine unless said; null keeps the page's default).
export async function openPage(
  browser,
  url,
  { time = '1000', side = 'white', engine = 'classic', viewport = { width: 1200, height: 860 }, touch = false } = {},
) {
  const context = await browser.newContext({ viewport, acceptDownloads: true, hasTouch: touch, isMobile: touch });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]');
  if (engine) await page.selectOption('#engine', engine);
  await page.selectOption('#time', time);
  await page.selectOption('#side', side);
  await idle(page);
  return page;
}

// A picture of the page's window in build/web-test; with --screenshot
// (ZELVORA_WEB_SCREENSHOT, the path of web/screenshot.png) also beside the
// README's picture, under the same name.
export async function keepScreenshot(page, fileName) {
  const path = join(outputDir, fileName);
  await page.screenshot({ path });
  if (process.env.ZELVORA_WEB_SCREENSHOT) copyFileSync(path, join(dirname(process.env.ZELVORA_WEB_SCREENSHOT), fileName));
}

export async function idle(page, timeout = 60000) {
  await page.waitForSelector('body[data-thinking="no"]', { timeout });
}

// Clicks `selector` (Stop, by default) and resolves with the milliseconds
// from the click's event in the page to the page's going idle, as the page
// itself sees them (the driver's own delays left out); fails past `limit`.
export async function clickUntilIdle(page, selector = '#stop', limit = 5000) {
  await page.evaluate((selector) => {
    window.clickedAt = null;
    window.idleAt = null;
    document.querySelector(selector).addEventListener('click', () => (window.clickedAt = performance.now()), { capture: true, once: true });
    new MutationObserver((changes, observer) => {
      if (window.clickedAt !== null && document.body.dataset.thinking === 'no') {
        window.idleAt = performance.now();
        observer.disconnect();
      }
    }).observe(document.body, { attributes: true, attributeFilter: ['data-thinking'] });
  }, selector);
  await page.click(selector);
  await page.waitForFunction(() => window.idleAt !== null, null, { timeout: limit });
  return page.evaluate(() => window.idleAt - window.clickedAt);
}

export function stones(page) {
  return page.$$eval('[data-stone]', (nodes) =>
    nodes.map((n) => ({ cell: n.dataset.stone, colour: n.dataset.colour, move: Number(n.dataset.move) })),
  );
}

export function status(page) {
  return page.textContent('#status');
}

// The last search report line the engine wrote, split into its words.
export async function lastReport(page) {
  const reports = receivedLines(await engineLog(page)).filter((l) => /^MESSAGE depth /.test(l));
  return reports.length > 0 ? reports.at(-1).split(' ') : null;
}

// What the report panel shows against the words of a report line: depth,
// selective depth, evaluation and variation.
export async function assertPanelShows(page, words, assert) {
  const [depth, selDepth] = words[2].split('-');
  assert.equal(await page.textContent('#report-depth'), depth);
  assert.equal(await page.textContent('#report-seldepth'), selDepth);
  assert.equal(await page.textContent('#report-evaluation'), words.slice(4, words.indexOf('n')).join(' '));
  assert.equal(await page.textContent('#report-pv'), words.slice(words.indexOf('pv') + 1).join(' '));
}

// The protocol log since the page's current engine started.
export async function engineLog(page) {
  const lines = (await page.textContent('#log')).split('\n').filter((l) => l !== '');
  const start = lines.map((l) => l.startsWith('# ')).lastIndexOf(true);
  return lines.slice(start + 1);
}

export const sentLines = (log) => log.filter((l) => l.startsWith('> ')).map((l) => l.slice(2));
export const receivedLines = (log) => log.filter((l) => l.startsWith('< ')).map((l) => l.slice(2));

// The native engine's replies to the same lines, one process, as a manager
// would send them; END closes the conversation.
// The lines go in one write and the input then ends: an END in that write
// would end Plus's first search unanswered (it acts on END wherever it comes),
// while the end of the input lets it answer everything before it. The
// classic engine, which reads one line at a time, gets its END.
export function nativeReplies(lines, engine = nativeEngine) {
  const end = engine === nativeEngine ? ['END'] : [];
  const run = spawnSync(engine, { input: `${[...lines, ...end].join('\r\n')}\r\n`, encoding: 'latin1' });
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`${engine} exited with ${run.status}`);
  return run.stdout.split('\r\n').filter((l, i, all) => l !== '' || i < all.length - 1);
}

export async function clickCell(page, cell) {
  await page.click(`[data-cell="${cell}"]`);
}

// Protocol lines straight to an engine's worker in the page, without the
// page's manager: the reply lines of each, in order. `interrupts` are
// [delay ms, line] pairs handed over as interrupts meanwhile.
export function workerReplies(page, lines, { script = 'zelvora-plus.js', factory = 'ZelvoraPlusModule', interrupts = [] } = {}) {
  return page.evaluate(
    ({ lines, script, factory, interrupts }) =>
      new Promise((resolve, reject) => {
        const worker = new Worker('engine_worker.js');
        const got = lines.map(() => []);
        worker.onmessage = ({ data }) => {
          if (data.type === 'line') got[data.id - 1].push(data.line);
          if (data.type === 'failed') reject(new Error(data.error));
          if (data.type === 'done' && data.id === lines.length) {
            worker.terminate();
            resolve(got);
          }
        };
        worker.postMessage({ type: 'load', script, factory, interruptible: true });
        lines.forEach((line, i) => worker.postMessage({ type: 'command', id: i + 1, line }));
        for (const [delay, line] of interrupts)
          setTimeout(() => worker.postMessage({ type: 'interrupt', id: lines.length + 1, line }), delay);
      }),
    { lines, script, factory, interrupts },
  );
}
