// One engine in its worker, seen from the page: protocol lines go in, and
// each command's reply lines come back as a promise. Every line both ways
// also goes to `onLine` ('>' sent, '<' received) for the protocol log and the
// live search report.

export class EngineFailure extends Error {}

export function openEngine(descriptor, { onLine = () => {} } = {}) {
  const worker = new Worker('engine_worker.js');
  const waiting = new Map();
  let nextId = 1;
  let failure = null;

  const fail = (error) => {
    failure = failure || new EngineFailure(error);
    for (const { reject } of waiting.values()) reject(failure);
    waiting.clear();
  };

  worker.onmessage = (event) => {
    const message = event.data;
    const request = waiting.get(message.id);
    if (message.type === 'line') {
      onLine('<', message.line);
      if (request) request.lines.push(message.line);
    } else if (message.type === 'done') {
      if (request) {
        waiting.delete(message.id);
        request.resolve({ lines: request.lines, ended: message.ended });
      }
    } else if (message.type === 'failed') {
      if (message.id === null || message.id === undefined) fail(message.error);
      else if (request) {
        waiting.delete(message.id);
        request.reject(new EngineFailure(message.error));
      }
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    fail(`the engine's worker failed: ${event.message || 'no reason given'}`);
  };
  worker.postMessage({
    type: 'load',
    script: descriptor.script,
    factory: descriptor.factory,
    interruptible: descriptor.stop,
  });

  const post = (type, line) => {
    if (failure) return Promise.reject(failure);
    const id = nextId++;
    onLine('>', line);
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject, lines: [] });
      worker.postMessage({ type, id, line });
    });
  };

  return {
    descriptor,
    // Resolves with { lines, ended } once the engine has dealt with the line.
    command: (line) => post('command', line),
    // A line for a search in progress; its own answer is of no interest.
    interrupt: (line) => post('interrupt', line).catch(() => {}),
    close() {
      worker.terminate();
      fail('the engine was closed');
    },
  };
}
