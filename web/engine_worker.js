// The engine's worker: it loads one engine's WebAssembly module and speaks
// the protocol with the page, so the page never waits while the engine
// thinks. The engine module exports ZelvoraCommand (one protocol line in, the
// engine's reply lines out) and ZelvoraEnded (see web/engine_entry.h).
//
// From the page:
//   { type: 'load', script, factory, interruptible }   first, once
//   { type: 'command', id, line }     answered by { type: 'line', id, line }
//                                     for each reply line, then { type: 'done', id, ended }
//   { type: 'interrupt', id, line }   a line meant for a search in progress (YXSTOP)
// To the page:
//   { type: 'ready' }, the replies above, or { type: 'failed', id, error }
//
// A classic engine runs each command to its end in one call, so an interrupt
// can only follow it. An interruptible engine is built with Asyncify: its
// command returns a promise, it yields to this worker while it searches, and
// an interrupt reaches it at once through ZelvoraInterrupt; ZelvoraTakeOutput,
// when exported, hands out the lines it has written so far (its MESSAGE
// lines while it thinks). Those two are called while the command is paused,
// straight on the module's exports: Asyncify's ccall and cwrap would take the
// paused command for their own call gone asynchronous, and the command's
// promise would never settle. Their strings are converted by hand
// (allocateUTF8, _free, UTF8ToString, which such a module exports).
'use strict';

let engine = null;
let loadFailure = null;
const pending = [];
let running = false;

function replyLines(output) {
  return output.split(/\r\n|\r|\n/).filter((line, i, all) => line !== '' || i < all.length - 1);
}

function postLines(id, output) {
  for (const line of replyLines(output)) self.postMessage({ type: 'line', id, line });
}

async function load({ script, factory, interruptible }) {
  try {
    importScripts(script);
    const module = await self[factory]();
    const has = (name) => typeof module['_' + name] === 'function';
    const interrupt = (line) => {
      const text = module.allocateUTF8(line);
      try {
        module._ZelvoraInterrupt(text);
      } finally {
        module._free(text);
      }
    };
    engine = {
      command: interruptible
        ? (line) => module.ccall('ZelvoraCommand', 'string', ['string'], [line], { async: true })
        : module.cwrap('ZelvoraCommand', 'string', ['string']),
      ended: module.cwrap('ZelvoraEnded', 'number', []),
      interrupt: interruptible && has('ZelvoraInterrupt') ? interrupt : null,
      takeOutput: has('ZelvoraTakeOutput') ? () => module.UTF8ToString(module._ZelvoraTakeOutput()) : null,
    };
    self.postMessage({ type: 'ready' });
    pump();
  } catch (error) {
    loadFailure = `the engine ${script} could not be loaded: ${error}`;
    self.postMessage({ type: 'failed', id: null, error: loadFailure });
    failPending(loadFailure);
  }
}

function failPending(error) {
  while (pending.length > 0) self.postMessage({ type: 'failed', id: pending.shift().id, error });
}

async function pump() {
  if (running || !engine) return;
  running = true;
  while (pending.length > 0 && engine) {
    const { id, line } = pending.shift();
    let streaming = null;
    if (engine.takeOutput) streaming = setInterval(() => postLines(id, engine.takeOutput()), 50);
    try {
      const output = await engine.command(line);
      if (streaming) postLines(id, engine.takeOutput());
      postLines(id, output);
      self.postMessage({ type: 'done', id, ended: engine.ended() === 1 });
    } catch (error) {
      // A trap leaves the module unusable: this engine is finished.
      engine = null;
      loadFailure = `the engine stopped: ${error}`;
      self.postMessage({ type: 'failed', id, error: loadFailure });
      failPending(loadFailure);
    } finally {
      if (streaming) clearInterval(streaming);
    }
  }
  running = false;
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'load') {
    load(message);
  } else if (loadFailure) {
    self.postMessage({ type: 'failed', id: message.id, error: loadFailure });
  } else if (message.type === 'interrupt' && running && engine && engine.interrupt) {
    engine.interrupt(message.line);
    self.postMessage({ type: 'done', id: message.id, ended: false });
  } else {
    pending.push({ id: message.id, line: message.line });
    pump();
  }
};
