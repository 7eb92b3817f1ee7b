// The engines the page can play against and what each can do, the default
// first. An engine is offered once its WebAssembly module is there
// (scripts/build-web.sh copies every module it built); all of them speak
// through the same worker.

export const EngineCatalogue = [
  {
    id: 'plus',
    name: 'Zelvora Plus',
    script: 'zelvora-plus.js',
    factory: 'ZelvoraPlusModule',
    // Boards of 5 to 20 (the list offers the usual two, a loaded record may
    // bring any); freestyle, standard (INFO rule 1), renju (4) and caro (8).
    sizes: [15, 20],
    sizeRange: [5, 20],
    rules: [0, 1, 4, 8],
    // Asked for details (INFO show_detail 1), it reports its best move so
    // far while it thinks.
    details: true,
    takeback: true,
    stop: true,
    nbest: true,
    // YXSHOWFORBID names Black's forbidden points under renju.
    forbid: true,
    // INFO max_node and max_depth bound its search (the playing levels and
    // the analysis's rounds).
    limits: true,
    note: 'reports its search while it thinks; stop, analysis, every rule',
  },
  {
    id: 'classic',
    name: 'Zelvora classic',
    script: 'zelvora-classic.js',
    factory: 'ZelvoraClassicModule',
    // It plays on 20 x 20 only: it answers START 15 with ERROR, so the page
    // does not offer 15 with it.
    sizes: [20],
    sizeRange: [20, 20],
    rules: [0],
    details: false,
    takeback: false,
    stop: false,
    nbest: false,
    forbid: false,
    limits: false,
    note: 'plays freestyle on 20 × 20 only; no stop, no analysis',
  },
];

// The catalogue's engines whose module the server has.
export async function availableEngines(catalogue = EngineCatalogue) {
  const found = await Promise.all(
    catalogue.map(async (engine) => {
      try {
        const response = await fetch(engine.script, { method: 'HEAD', cache: 'no-store' });
        return response.ok ? engine : null;
      } catch {
        return null;
      }
    }),
  );
  return found.filter((engine) => engine !== null);
}
