// Zelvora Plus's speed in the browser against the native binary: each
// position of the bench suite (bench/positions) searched to a node budget,
// the same lines to build/release/pbrain-zelvora-plus and to the WebAssembly
// module of build/web in headless Chromium; the nodes per second are read
// from the MESSAGE line of each move. Not a test: a measurement.
//   node web/tests/plus_speed.mjs [--nodes N] [--positions p01,p02,...] [--module FILE.js]
// --module serves another build of the module as zelvora-plus.js (to weigh
// build options against each other).
import { readFileSync, readdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';

import { launchBrowser, nativePlus, nativeReplies, openPage, repoRoot, serveSite, siteDir, workerReplies } from './support.mjs';
import { classifyLine, parseSearchReport } from '../js/messages.js';

const { values } = parseArgs({
  options: { nodes: { type: 'string', default: '1000000' }, positions: { type: 'string' }, module: { type: 'string' } },
});
const folder = join(repoRoot, 'bench', 'positions');
const names = values.positions ? values.positions.split(',') : readdirSync(folder).map((f) => f.replace(/\.txt$/, '')).sort().slice(0, 12);

// The clock is far off: only the node budget ends the search, so both builds
// search the same tree.
const session = (name) => [
  'START 20',
  'INFO timeout_turn 600000',
  `INFO max_node ${values.nodes}`,
  ...readFileSync(join(folder, `${name}.txt`), 'latin1').split(/\r\n|\n/).filter((l) => l !== ''),
];
const reportOf = (lines) => {
  const message = lines.map(classifyLine).filter((r) => r.kind === 'message').map((r) => parseSearchReport(r.text)).filter(Boolean).at(-1);
  return { move: lines.at(-1), nodes: message.nodes, ms: message.timeMs, nps: message.speed };
};

const wasmOf = (script) => script.replace(/\.js$/, '.wasm');
const site = await serveSite(siteDir, values.module ? { extra: { 'zelvora-plus.js': values.module, [basename(wasmOf(values.module))]: wasmOf(values.module) } } : {});
const browser = await launchBrowser();
const page = await openPage(browser, site.url, { side: 'none' });
let total = { native: [0, 0], wasm: [0, 0] };
console.log('position   move     nodes   native n/s   wasm n/s   wasm/native');
for (const name of names) {
  const lines = session(name);
  const native = reportOf(nativeReplies(lines, nativePlus));
  const wasm = reportOf((await workerReplies(page, lines)).flat());
  const same = native.move === wasm.move && native.nodes === wasm.nodes ? '' : `  differs: native ${native.move} ${native.nodes}, wasm ${wasm.move} ${wasm.nodes}`;
  total.native[0] += native.nodes;
  total.native[1] += native.ms;
  total.wasm[0] += wasm.nodes;
  total.wasm[1] += wasm.ms;
  console.log(`${name.padEnd(10)} ${wasm.move.padEnd(6)} ${String(wasm.nodes).padStart(9)} ${String(native.nps).padStart(11)} ${String(wasm.nps).padStart(10)} ${(wasm.nps / native.nps).toFixed(2).padStart(12)}${same}`);
}
const nps = ([nodes, ms]) => Math.round((nodes * 1000) / Math.max(ms, 1));
console.log(`all        ${' '.repeat(6)} ${String(total.wasm[0]).padStart(9)} ${String(nps(total.native)).padStart(11)} ${String(nps(total.wasm)).padStart(10)} ${(nps(total.wasm) / nps(total.native)).toFixed(2).padStart(12)}`);
await browser.close();
site.server.close();
