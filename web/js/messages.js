// Reading the lines an engine writes: a move, OK, ERROR, UNKNOWN, and the
// MESSAGE lines in which an engine reports its search. The search report is
// read by keys, as Zelvora Plus writes it before each move (src/plus,
// ReportText):
//   MESSAGE depth 9-12 ev -278 n 913190 n/s 379862 tm 2404 pv 6,7 7,6 7,8
// depth is the iterations done and the deepest ply ("0-0" for a move found
// without iterating), ev the value for the side to move or "win in N" /
// "loss in N" plies; "eval", "value", "score", "nodes", "nps", "time" and
// key=value are read too, for other engines. Plus's n-best search writes one
// line a move, its rank and the move before the report:
//   MESSAGE NBEST 2 8,9 depth 6-9 ev 60 n 20000 n/s 512820 tm 39 pv 8,9 9,10
// (other engines' "nbest 2: 8,9 ev 60 ..." reads alike: the candidate is
// the first move the line names, its score the ev). While it thinks, once
// asked for details (INFO show_detail 1), Plus writes the best move so far:
//   MESSAGE REALTIME BEST 9,7
// and, after every finished iteration and at least every 500 ms, the same
// search report it writes before its move (the last before the move is the
// move's). YXSHOWFORBID is answered by Black's forbidden points under renju,
// two digits of x and two of y each: FORBID 07071211 (7,7 and 12,11).

const MoveText = /^(\d+),(\d+)$/;
// Larger than any evaluation, so that every proven result sorts past them.
export const ProvenScore = 1000000;

export function parseMove(text) {
  const match = MoveText.exec(text.trim());
  return match ? { x: Number(match[1]), y: Number(match[2]) } : null;
}

// What one line from the engine is: { kind, text } with kind one of move
// (with x and y), ok, message, debug, error, unknown, other.
export function classifyLine(line) {
  const text = line.replace(/[\r\n]+$/, '');
  const move = parseMove(text);
  if (move) return { kind: 'move', text, ...move };
  const head = text.split(' ', 1)[0].toUpperCase();
  const rest = text.slice(head.length).trim();
  switch (head) {
    case 'OK':
      return { kind: 'ok', text };
    case 'MESSAGE':
      return { kind: 'message', text: rest };
    case 'DEBUG':
      return { kind: 'debug', text: rest };
    case 'ERROR':
      return { kind: 'error', text: rest };
    case 'UNKNOWN':
      return { kind: 'unknown', text: rest };
    default:
      return { kind: 'other', text };
  }
}

const KeyNames = {
  depth: 'depth',
  ev: 'evaluation',
  eval: 'evaluation',
  evaluation: 'evaluation',
  value: 'evaluation',
  score: 'evaluation',
  n: 'nodes',
  nodes: 'nodes',
  'n/s': 'speed',
  nps: 'speed',
  speed: 'speed',
  tm: 'timeMs',
  time: 'timeMs',
  pv: 'pv',
};

function tokensOf(text) {
  const tokens = [];
  for (const raw of text.trim().split(/\s+/)) {
    if (raw === '') continue;
    const equals = raw.indexOf('=');
    if (equals > 0) {
      tokens.push(raw.slice(0, equals), raw.slice(equals + 1));
    } else {
      tokens.push(raw.replace(/:$/, ''));
    }
  }
  return tokens.filter((t) => t !== '');
}

// An evaluation as text and as a number to compare: a proven win counts more
// the sooner it comes, a proven loss less.
function readEvaluation(tokens, at) {
  const word = (tokens[at] || '').toLowerCase();
  if ((word === 'win' || word === 'loss' || word === 'lose') && (tokens[at + 1] || '').toLowerCase() === 'in') {
    const moves = Number(tokens[at + 2]);
    if (!Number.isFinite(moves)) return null;
    const won = word === 'win';
    return {
      used: 3,
      score: { text: `${won ? 'win' : 'loss'} in ${moves}`, value: won ? ProvenScore - moves : -ProvenScore + moves },
    };
  }
  const value = Number(tokens[at]);
  if (tokens[at] === undefined || !Number.isFinite(value)) return null;
  return { used: 1, score: { text: String(value), value } };
}

// The search report in a MESSAGE text (without "MESSAGE "), or null when the
// text has neither a depth nor an evaluation.
export function parseSearchReport(text) {
  const tokens = tokensOf(text);
  const report = { pv: [] };
  let firstMove = null;
  for (let i = 0; i < tokens.length; ) {
    const key = KeyNames[tokens[i].toLowerCase()];
    const move = parseMove(tokens[i]);
    if (move) {
      firstMove = firstMove || move;
      i++;
    } else if (key === 'pv') {
      i++;
      while (i < tokens.length && parseMove(tokens[i])) {
        report.pv.push(parseMove(tokens[i]));
        i++;
      }
      firstMove = firstMove || report.pv[0] || null;
    } else if (key === 'evaluation') {
      const read = readEvaluation(tokens, i + 1);
      if (read) report.evaluation = read.score;
      i += 1 + (read ? read.used : 0);
    } else if (key === 'depth') {
      if (tokens[i + 1] !== undefined) report.depth = tokens[i + 1];
      i += 2;
    } else if (key) {
      const value = Number(tokens[i + 1]);
      if (Number.isFinite(value)) report[key] = value;
      i += 2;
    } else {
      i++;
    }
  }
  if (report.depth === undefined && report.evaluation === undefined) return null;
  report.move = firstMove;
  // "9-12": the iterations done and the deepest ply reached.
  const depths = /^(\d+)(?:-(\d+))?$/.exec(report.depth || '');
  if (depths) {
    report.iterations = Number(depths[1]);
    if (depths[2] !== undefined) report.selDepth = Number(depths[2]);
  }
  return report;
}

export function isProven(score) {
  return Math.abs(score.value) > ProvenScore / 2;
}

// How the page turns an evaluation into the chance that the side it is
// for wins: a logistic curve, EvalScale points giving about 73%; a proven
// result is certain. A picture for the player, not a measured rate.
export const EvalScale = 300;

export function winChance(score) {
  if (isProven(score)) return score.value > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-score.value / EvalScale));
}

// One candidate of an n-best report: { x, y, score, rank }, or null when the
// line names no move or gives no evaluation; rank is the engine's own (Plus's
// NBEST r), else undefined.
export function parseCandidate(text) {
  const report = parseSearchReport(text);
  if (!report || !report.move || !report.evaluation) return null;
  const ranked = NBestRank.exec(text.trim());
  const rank = ranked && parseMove(ranked[2]) ? Number(ranked[1]) : undefined;
  return { x: report.move.x, y: report.move.y, score: report.evaluation, rank, depth: report.iterations };
}

// The depth a candidate's score stands for when candidates are compared: a
// proven result holds at any depth, a win above all, a loss below all.
export function candidateDepth(candidate) {
  if (isProven(candidate.score)) return candidate.score.value > 0 ? Infinity : -Infinity;
  return candidate.depth === undefined ? 0 : candidate.depth;
}

const Forbid = /^FORBID\s*(\d*)\s*$/i;

// The points of a YXSHOWFORBID answer ("FORBID 07071211"), or null when the
// line is no such answer.
export function parseForbid(line) {
  const match = Forbid.exec(line.trim());
  if (!match || match[1].length % 4 !== 0) return null;
  const points = [];
  for (let i = 0; i < match[1].length; i += 4)
    points.push({ x: Number(match[1].slice(i, i + 2)), y: Number(match[1].slice(i + 2, i + 4)) });
  return points;
}

const NBestRank = /^nbest\s+(\d+):?\s+(\S+)/i;
const RealtimeBest = /^REALTIME\s+BEST\s+(\d+,\d+)$/i;

// The best move so far of a search in progress (REALTIME BEST x,y), or null.
export function parseRealtimeBest(text) {
  const match = RealtimeBest.exec(text.trim());
  return match ? parseMove(match[1]) : null;
}

// The candidates of the MESSAGE lines of one n-best search, a cell once (its
// last report counts), the best first.
export function collectCandidates(messageTexts) {
  const byCell = new Map();
  for (const text of messageTexts) {
    const candidate = parseCandidate(text);
    if (candidate) byCell.set(`${candidate.x},${candidate.y}`, candidate);
  }
  return rankCandidates([...byCell.values()]);
}

// Candidates in the order the heat map shows them: the deeper searched
// first (scores compare only at equal depth), then the best score, then the
// engine's own order.
export function rankCandidates(candidates) {
  const order = (c) => (c.rank === undefined ? Infinity : c.rank);
  return [...candidates].sort(
    (a, b) => candidateDepth(b) - candidateDepth(a) || b.score.value - a.score.value || order(a) - order(b),
  );
}

export function describeReport(report) {
  const parts = [];
  if (report.depth !== undefined) parts.push(`depth ${report.depth}`);
  if (report.evaluation) parts.push(`evaluation ${report.evaluation.text}`);
  if (report.nodes !== undefined) parts.push(`${report.nodes} nodes`);
  if (report.speed !== undefined) parts.push(`${report.speed} nodes/s`);
  if (report.timeMs !== undefined) parts.push(`${report.timeMs} ms`);
  if (report.pv.length > 0) parts.push(`pv ${report.pv.map((m) => `${m.x},${m.y}`).join(' ')}`);
  return parts.join(', ');
}
