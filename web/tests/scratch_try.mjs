import { launchBrowser, serveSite, openPage } from './support.mjs';
const mod = process.env.MODULE; const site = await serveSite(undefined, mod ? { extra: { 'zelvora-plus.js': mod, [mod.split('/').pop().replace('.js', '.wasm')]: mod.replace('.js', '.wasm') } } : {});
const browser = await launchBrowser();
const page = await openPage(browser, site.url, { side: 'none' }); page.on('console', m => console.log('console', m.text())); page.on('crash', () => console.log('CRASH'));
const lines = JSON.parse(process.argv[2]);
const stopAfter = Number(process.argv[3] || 0);
const out = await page.evaluate(({ lines, stopAfter }) => new Promise((resolve, reject) => {
  const worker = new Worker('engine_worker.js');
  const got = []; worker.onerror = (e) => console.log('werr', e.message);
  const t0 = performance.now();
  worker.onmessage = ({ data }) => {
    if (data.type === "line") { got.push(`${Math.round(performance.now() - t0)} ${data.id} ${data.line}`); console.log(got.at(-1)); } else console.log(JSON.stringify(data));
    if (data.type === 'failed') reject(new Error(data.error));
    if (data.type === 'done' && data.id === lines.length) resolve(got);
  };
  worker.postMessage({ type: 'load', script: 'zelvora-plus.js', factory: 'ZelvoraPlusModule', interruptible: true });
  lines.forEach((line, i) => worker.postMessage({ type: 'command', id: i + 1, line }));
  if (stopAfter) setTimeout(() => { got.push(`${Math.round(performance.now() - t0)} stop`); worker.postMessage({ type: 'interrupt', id: 999, line: 'YXSTOP' }); }, stopAfter);
}), { lines, stopAfter });
console.log(out.join('\n'));
await browser.close(); site.server.close();
