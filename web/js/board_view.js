// The board as SVG: grid, coordinates along the edges, stones (with their
// move numbers on request), the last move, the winning line, the heat map
// of an n-best analysis, Black's forbidden points, the principal variation
// as numbered ghost stones, a stone waiting for its confirmation and the
// keyboard's cursor. Every colour is an attribute of the drawing itself,
// not page CSS, so the same SVG turns into a PNG picture unchanged. Each
// point is a grid cell for screen readers, named and described.

import { colourName, colourOfMove, moveAt, sideToMove, Black } from './game.js';
import { candidateDepth, isProven } from './messages.js';
import { columnName, pointName, rowName } from './record.js';

const SvgNamespace = 'http://www.w3.org/2000/svg';
export const CellSize = 32;
const Margin = 36;
const StoneRadius = CellSize * 0.46;

const Colours = {
  wood: '#e2b866',
  grid: '#5a4425',
  label: '#4a3519',
  black: '#1d1d1f',
  white: '#f7f5ef',
  blackEdge: '#000000',
  whiteEdge: '#6b6b6b',
  numberOnBlack: '#f2f2f2',
  numberOnWhite: '#1d1d1f',
  lastMove: '#d62d20',
  winLine: '#d62d20',
  forbidden: '#c0392b',
  cursor: '#1565c0',
  shallow: '#a8a8a8',
};

function element(name, attributes, parent) {
  const node = document.createElementNS(SvgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (parent) parent.appendChild(node);
  return node;
}

function text(content, attributes, parent) {
  const node = element('text', attributes, parent);
  node.textContent = content;
  return node;
}

export function boardExtent(size) {
  return 2 * Margin + (size - 1) * CellSize;
}

function point(i) {
  return Margin + i * CellSize;
}

// The star points of the usual boards; other sizes get the centre alone.
function starPoints(size) {
  const centre = (size - 1) / 2;
  if (size === 15) return [[3, 3], [3, 11], [11, 3], [11, 11], [7, 7]];
  if (size === 20) return [[3, 3], [3, 16], [16, 3], [16, 16]];
  return Number.isInteger(centre) ? [[centre, centre]] : [];
}

// Blue for the weakest candidate shown, red for the best.
export function heatColour(share) {
  const hue = Math.round(220 * (1 - share));
  return `hsl(${hue}, 85%, 55%)`;
}

function drawGrid(svg, size, coords) {
  const extent = boardExtent(size);
  element('rect', { x: 0, y: 0, width: extent, height: extent, fill: Colours.wood }, svg);
  const grid = element('g', { stroke: Colours.grid, 'stroke-width': 1, 'stroke-linecap': 'square' }, svg);
  for (let i = 0; i < size; i++) {
    element('line', { x1: point(0), y1: point(i), x2: point(size - 1), y2: point(i) }, grid);
    element('line', { x1: point(i), y1: point(0), x2: point(i), y2: point(size - 1) }, grid);
  }
  for (const [x, y] of starPoints(size))
    element('circle', { cx: point(x), cy: point(y), r: 3, fill: Colours.grid }, svg);
  // Protocol coordinates: x along the top and bottom, y down both sides.
  const labels = element(
    'g',
    { fill: Colours.label, 'font-family': 'DejaVu Sans, Arial, sans-serif', 'font-size': 12, 'text-anchor': 'middle' },
    svg,
  );
  for (let i = 0; i < size; i++) {
    const column = columnName(i, size, coords);
    const row = rowName(i, size, coords);
    text(column, { x: point(i), y: Margin / 2 + 4, 'data-label': `x${i}` }, labels);
    text(column, { x: point(i), y: extent - Margin / 2 + 8 }, labels);
    text(row, { x: Margin / 2 - 2, y: point(i) + 4, 'data-label': `y${i}` }, labels);
    text(row, { x: extent - Margin / 2 + 2, y: point(i) + 4 }, labels);
  }
}

// The heat map's colour share of each candidate: its score among those
// searched as deep as the deepest (proven ones at the ends), or null for a
// candidate searched less deep, whose score does not compare.
export function heatShares(candidates) {
  const depths = candidates.map(candidateDepth).filter(Number.isFinite);
  const top = depths.length > 0 ? Math.max(...depths) : null;
  const comparable = candidates.filter((c) => !isProven(c.score) && (top === null || candidateDepth(c) === top));
  const values = comparable.map((c) => c.score.value);
  const best = Math.max(...values);
  const worst = Math.min(...values);
  return candidates.map((c) => {
    if (isProven(c.score)) return c.score.value > 0 ? 1 : 0;
    if (top !== null && candidateDepth(c) !== top) return null;
    return best === worst ? 1 : (c.score.value - worst) / (best - worst);
  });
}

function drawCandidates(svg, candidates) {
  if (!candidates || candidates.length === 0) return;
  const shares = heatShares(candidates);
  const layer = element('g', { 'data-layer': 'heat' }, svg);
  for (const [i, candidate] of candidates.entries()) {
    const share = shares[i];
    const cx = point(candidate.x);
    const cy = point(candidate.y);
    element(
      'rect',
      {
        x: cx - CellSize / 2 + 1,
        y: cy - CellSize / 2 + 1,
        width: CellSize - 2,
        height: CellSize - 2,
        rx: 4,
        fill: share === null ? Colours.shallow : heatColour(share),
        'fill-opacity': 0.8,
        'data-candidate': `${candidate.x},${candidate.y}`,
        'data-depth': candidate.depth === undefined ? '' : candidate.depth,
      },
      layer,
    );
    text(
      candidate.score.text.replace(/^win in /, 'W').replace(/^loss in /, 'L'),
      { x: cx, y: cy + 1, 'font-size': 10, 'font-family': 'DejaVu Sans, Arial, sans-serif', 'text-anchor': 'middle', fill: '#111' },
      layer,
    );
    if (candidate.depth !== undefined)
      text(
        `d${candidate.depth}`,
        { x: cx, y: cy + 11, 'font-size': 8, 'font-family': 'DejaVu Sans, Arial, sans-serif', 'text-anchor': 'middle', fill: '#222' },
        layer,
      );
  }
}

// Black's forbidden points under renju: a red cross on each.
function drawForbidden(svg, forbidden) {
  if (!forbidden || forbidden.length === 0) return;
  const layer = element('g', { 'data-layer': 'forbidden', stroke: Colours.forbidden, 'stroke-width': 2.5 }, svg);
  const arm = CellSize * 0.2;
  for (const { x, y } of forbidden) {
    const mark = element('g', { 'data-forbidden': `${x},${y}` }, layer);
    element('line', { x1: point(x) - arm, y1: point(y) - arm, x2: point(x) + arm, y2: point(y) + arm }, mark);
    element('line', { x1: point(x) - arm, y1: point(y) + arm, x2: point(x) + arm, y2: point(y) - arm }, mark);
  }
}

// Translucent stones, numbered from 1: the principal variation from the
// side to move, or the stone a tap has put down for confirmation.
function drawGhosts(svg, game, ghosts, attribute) {
  if (!ghosts || ghosts.length === 0) return;
  const layer = element('g', { 'data-layer': attribute, 'pointer-events': 'none' }, svg);
  const first = sideToMove(game);
  ghosts.forEach((move, i) => {
    if (moveAt(game, move.x, move.y) >= 0) return;
    const black = (first + i) % 2 === Black;
    const stone = element('g', { [`data-${attribute}`]: `${move.x},${move.y}`, 'data-colour': black ? 'black' : 'white', opacity: 0.55 }, layer);
    element(
      'circle',
      { cx: point(move.x), cy: point(move.y), r: StoneRadius, fill: black ? Colours.black : Colours.white, stroke: black ? Colours.blackEdge : Colours.whiteEdge },
      stone,
    );
    if (attribute === 'ghost')
      text(
        String(i + 1),
        {
          x: point(move.x),
          y: point(move.y) + 4,
          'font-size': 12,
          'font-family': 'DejaVu Sans, Arial, sans-serif',
          'font-weight': 'bold',
          'text-anchor': 'middle',
          fill: black ? Colours.numberOnBlack : Colours.numberOnWhite,
        },
        stone,
      );
  });
}

function drawCursor(svg, cursor) {
  if (!cursor) return;
  element(
    'rect',
    {
      x: point(cursor.x) - CellSize / 2 + 2,
      y: point(cursor.y) - CellSize / 2 + 2,
      width: CellSize - 4,
      height: CellSize - 4,
      fill: 'none',
      stroke: Colours.cursor,
      'stroke-width': 2.5,
      'data-cursor': `${cursor.x},${cursor.y}`,
    },
    svg,
  );
}

function drawStones(svg, game, showNumbers) {
  const layer = element('g', { 'data-layer': 'stones' }, svg);
  game.moves.forEach((move, index) => {
    const black = colourOfMove(index) === Black;
    const cx = point(move.x);
    const cy = point(move.y);
    const stone = element(
      'g',
      { 'data-stone': `${move.x},${move.y}`, 'data-colour': black ? 'black' : 'white', 'data-move': index + 1 },
      layer,
    );
    element(
      'circle',
      {
        cx,
        cy,
        r: StoneRadius,
        fill: black ? Colours.black : Colours.white,
        stroke: black ? Colours.blackEdge : Colours.whiteEdge,
        'stroke-width': 1,
      },
      stone,
    );
    if (showNumbers) {
      const number = index + 1;
      text(
        String(number),
        {
          x: cx,
          y: cy + 4,
          'font-size': number >= 100 ? 10 : 12,
          'font-family': 'DejaVu Sans, Arial, sans-serif',
          'font-weight': 'bold',
          'text-anchor': 'middle',
          fill: black ? Colours.numberOnBlack : Colours.numberOnWhite,
        },
        stone,
      );
    }
  });
}

function drawLastMove(svg, game, showNumbers) {
  const last = game.moves[game.moves.length - 1];
  if (!last) return;
  const attributes = { 'data-last-move': `${last.x},${last.y}`, cx: point(last.x), cy: point(last.y) };
  if (showNumbers) {
    element('circle', { ...attributes, r: StoneRadius + 2, fill: 'none', stroke: Colours.lastMove, 'stroke-width': 2 }, svg);
  } else {
    element('circle', { ...attributes, r: 4.5, fill: Colours.lastMove }, svg);
  }
}

// The winning row: a bar beneath its stones, joining them, and a ring
// around each, so the move numbers stay readable.
function drawWinningLine(svg, game, beneath) {
  const line = game.result && game.result.line;
  if (!line) return;
  const first = line[0];
  const last = line[line.length - 1];
  if (beneath) {
    element(
      'line',
      {
        x1: point(first.x),
        y1: point(first.y),
        x2: point(last.x),
        y2: point(last.y),
        stroke: Colours.winLine,
        'stroke-width': 8,
        'stroke-linecap': 'round',
        'data-win-line': line.map((c) => `${c.x},${c.y}`).join(' '),
      },
      svg,
    );
    return;
  }
  const rings = element('g', { fill: 'none', stroke: Colours.winLine, 'stroke-width': 3 }, svg);
  for (const cell of line) element('circle', { cx: point(cell.x), cy: point(cell.y), r: StoneRadius - 1 }, rings);
}

// What a screen reader says of a point: its name, then the stone on it
// and its move, or that it is empty (and forbidden for Black, if so).
export function describePoint(game, x, y, coords, forbiddenKeys = new Set()) {
  const name = pointName(x, y, game.size, coords);
  const index = moveAt(game, x, y);
  if (index >= 0) return `${name}, ${colourName(colourOfMove(index)).toLowerCase()} stone, move ${index + 1}`;
  return `${name}, empty${forbiddenKeys.has(`${x},${y}`) ? ', forbidden for Black' : ''}`;
}

// One transparent target a cell, for clicks and for screen readers (a row
// of grid cells a board row); left out of the picture.
function drawTargets(svg, game, coords, forbidden) {
  const forbiddenKeys = new Set((forbidden || []).map((p) => `${p.x},${p.y}`));
  const layer = element('g', { 'data-layer': 'targets', fill: 'transparent' }, svg);
  for (let y = 0; y < game.size; y++) {
    const row = element('g', { role: 'row' }, layer);
    for (let x = 0; x < game.size; x++)
      element(
        'rect',
        {
          x: point(x) - CellSize / 2,
          y: point(y) - CellSize / 2,
          width: CellSize,
          height: CellSize,
          'data-cell': `${x},${y}`,
          id: `cell-${x}-${y}`,
          role: 'gridcell',
          'aria-label': describePoint(game, x, y, coords, forbiddenKeys),
        },
        row,
      );
  }
}

// Draws the whole board into `svg` anew.
export function renderBoard(
  svg,
  { game, showNumbers = false, candidates = null, coords = 'protocol', forbidden = null, ghosts = null, pending = null, cursor = null },
) {
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  const extent = boardExtent(game.size);
  svg.setAttribute('viewBox', `0 0 ${extent} ${extent}`);
  svg.setAttribute('data-size', String(game.size));
  drawGrid(svg, game.size, coords);
  drawCandidates(svg, candidates);
  drawForbidden(svg, forbidden);
  drawWinningLine(svg, game, true);
  drawStones(svg, game, showNumbers);
  drawWinningLine(svg, game, false);
  drawLastMove(svg, game, showNumbers);
  drawGhosts(svg, game, ghosts, 'ghost');
  drawGhosts(svg, game, pending ? [pending] : null, 'pending');
  drawCursor(svg, cursor);
  drawTargets(svg, game, coords, forbidden);
}

// The board as a PNG picture: the SVG without its click targets, drawn onto
// a canvas `scale` times its own size. Resolves with a PNG Blob.
export function boardPicture(svg, scale = 2) {
  const copy = svg.cloneNode(true);
  for (const layer of copy.querySelectorAll('[data-layer="targets"], [data-layer="pending"], [data-cursor]')) layer.remove();
  const extent = Number(svg.getAttribute('viewBox').split(' ')[2]);
  copy.setAttribute('xmlns', SvgNamespace);
  copy.setAttribute('width', String(extent));
  copy.setAttribute('height', String(extent));
  const source = new XMLSerializer().serializeToString(copy);
  const url = URL.createObjectURL(new Blob([source], { type: 'image/svg+xml' }));
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = extent * scale;
      canvas.height = extent * scale;
      const context = canvas.getContext('2d');
      context.scale(scale, scale);
      context.drawImage(image, 0, 0, extent, extent);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the canvas gave no picture'))), 'image/png');
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('the board could not be drawn as a picture'));
    };
    image.src = url;
  });
}
