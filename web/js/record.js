// The game as a record: how a point is named for the player, and piskvork's
// game file (.psq) in and out. The protocol's own move list ("x,y x,y ...",
// 0-based) is game.js's.

import { moveProblem, newGame, playMove } from './game.js';

// How points are named: 'protocol' is the engine's own x,y from 0 (x the
// column from the left, y the row from the top); 'one' the same from 1;
// 'letters' a column letter from the left and a row number from the bottom,
// as renju and gomoku books write them (h8 is the centre of 15 x 15; the
// letters run on without a gap, i included, up to t on 20 x 20).
export const CoordinateStyles = ['protocol', 'one', 'letters'];

export function columnName(x, size, style) {
  if (style === 'letters') return String.fromCharCode(97 + x);
  return String(style === 'one' ? x + 1 : x);
}

export function rowName(y, size, style) {
  if (style === 'letters') return String(size - y);
  return String(style === 'one' ? y + 1 : y);
}

export function pointName(x, y, size, style = 'protocol') {
  if (style === 'letters') return `${columnName(x, size, style)}${rowName(y, size, style)}`;
  return `${columnName(x, size, style)},${rowName(y, size, style)}`;
}

// piskvork's .psq record, as this page reads and writes it (from piskvork's
// own files and the Gomocup's game archives, which it writes):
//   Piskvorky 20x20, 11:11, 0        board width x height, then two fields
//   10,10,0                          of piskvork's own that are not read
//   11,10,1797                       one line a move in the order of play,
//   ...                              Black first: x,y,t with x the column and
//                                    y the row, both from 1 (1,1 is the
//                                    top-left corner), t the milliseconds
//                                    the move took
// After the moves piskvork writes lines of its own (the players' names, a
// result code such as -1): reading stops at the first line that is no move,
// and a move line may leave out its time. The page writes the header with
// "11:11, 0" as those files most often have, the moves, and nothing after.
const PsqHeader = /^\s*Piskvorky\s+(\d+)\s*x\s*(\d+)\b/i;
const PsqMove = /^\s*(-?\d+)\s*,\s*(-?\d+)\s*(?:,\s*(-?\d+)\s*)?$/;

// `times` holds each move's milliseconds (missing ones are written 0).
export function formatPsq(game, times = []) {
  const lines = [`Piskvorky ${game.size}x${game.size}, 11:11, 0`];
  game.moves.forEach((m, i) => lines.push(`${m.x + 1},${m.y + 1},${Math.max(0, Math.round(times[i] || 0))}`));
  return `${lines.join('\r\n')}\r\n`;
}

// Reads a .psq record into a game under `rule`: { game, times } or { error }
// with the line at fault and why. Sizes are square from 5 to 20, since the
// page's boards are.
export function parsePsq(text, rule) {
  const lines = text.split(/\r\n|\r|\n/);
  const header = PsqHeader.exec(lines[0] || '');
  if (!header) return { error: { line: 1, reason: 'a .psq record begins "Piskvorky WxH,"' } };
  const width = Number(header[1]);
  const height = Number(header[2]);
  if (width !== height || width < 5 || width > 20)
    return { error: { line: 1, reason: `the board is ${width} × ${height}; the page plays square boards from 5 to 20` } };
  const game = newGame(width, rule);
  const times = [];
  for (let i = 1; i < lines.length; i++) {
    const match = PsqMove.exec(lines[i]);
    if (!match) break;
    const x = Number(match[1]) - 1;
    const y = Number(match[2]) - 1;
    const problem = moveProblem(game, x, y);
    if (problem) return { error: { line: i + 1, move: game.moves.length + 1, text: lines[i].trim(), reason: problem } };
    playMove(game, x, y);
    times.push(match[3] === undefined ? 0 : Number(match[3]));
  }
  return { game, times };
}

export function describePsqError(error) {
  const where = error.move === undefined ? `line ${error.line}` : `line ${error.line}, move ${error.move} "${error.text}"`;
  return `Not loaded: ${where}: ${error.reason}.`;
}
