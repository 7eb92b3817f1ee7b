// The evaluation graph of the game: Black's chance to win after each move,
// as the engine's reports put it (its moves' reports and the analysis's),
// from the start to the last move of the line; a click on it goes to that
// position. Drawn as SVG, 0% at the bottom, 50% the middle line.

const SvgNamespace = 'http://www.w3.org/2000/svg';
const Width = 300;
const Height = 64;

function element(name, attributes, parent) {
  const node = document.createElementNS(SvgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (parent) parent.appendChild(node);
  return node;
}

// `chances[k]`: Black's chance after k moves, or undefined where no report
// says; `plies` the moves of the line; `cursor` the position shown.
export function renderEvalGraph(svg, { chances, plies, cursor }) {
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  svg.setAttribute('viewBox', `0 0 ${Width} ${Height}`);
  svg.setAttribute('preserveAspectRatio', 'none');
  const span = Math.max(plies, 1);
  const xOf = (k) => (k / span) * Width;
  const yOf = (p) => Height - p * Height;
  element('rect', { x: 0, y: 0, width: Width, height: Height, fill: '#fff' }, svg);
  element('line', { x1: 0, y1: Height / 2, x2: Width, y2: Height / 2, stroke: '#bbb', 'stroke-dasharray': '3 3' }, svg);
  const known = [];
  for (let k = 0; k <= plies; k++) if (chances[k] !== undefined) known.push([k, chances[k]]);
  if (known.length > 0) {
    const line = known.map(([k, p]) => `${xOf(k).toFixed(1)},${yOf(p).toFixed(1)}`);
    const area = [`${xOf(known[0][0]).toFixed(1)},${Height}`, ...line, `${xOf(known.at(-1)[0]).toFixed(1)},${Height}`];
    element('polygon', { points: area.join(' '), fill: '#1d1d1f', 'fill-opacity': 0.18 }, svg);
    element('polyline', { points: line.join(' '), fill: 'none', stroke: '#1d1d1f', 'stroke-width': 1.5 }, svg);
    for (const [k, p] of known)
      element('circle', { cx: xOf(k), cy: yOf(p), r: 2, fill: '#1d1d1f', 'data-ply': k, 'data-chance': p.toFixed(3) }, svg);
  }
  element('line', { x1: xOf(cursor), y1: 0, x2: xOf(cursor), y2: Height, stroke: '#d62d20', 'stroke-width': 1.5, 'data-graph-cursor': cursor }, svg);
  svg.dataset.plies = String(plies);
}

// The position a click at `fraction` of the graph's width points to.
export function plyAt(fraction, plies) {
  return Math.min(plies, Math.max(0, Math.round(fraction * plies)));
}
