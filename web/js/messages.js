// Reading the lines an engine writes: a move, OK, ERROR, UNKNOWN, and the
// MESSAGE lines in which an engine reports its search. The search report is
// read by keys, as Zelvora Plus writes it:
//   MESSAGE depth 10-14 ev 35 n 120400 n/s 950000 tm 127 pv 9,9 10,10 8,8
// (ev may be "win in 3" or "loss in 4"; "eval", "value", "score", "nodes",
// "nps", "time" and key=value are read too). An n-best report is one such line
// for each candidate: the candidate is the first move the line names (the
// first of its pv, or a move written before the keys), its score the ev.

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
  return report;
}

// One candidate of an n-best report: { x, y, score }, or null when the line
// names no move or gives no evaluation.
export function parseCandidate(text) {
  const report = parseSearchReport(text);
  if (!report || !report.move || !report.evaluation) return null;
  return { x: report.move.x, y: report.move.y, score: report.evaluation };
}

// The candidates of the MESSAGE lines of one n-best search, a cell once (its
// last report counts), the best first.
export function collectCandidates(messageTexts) {
  const byCell = new Map();
  for (const text of messageTexts) {
    const candidate = parseCandidate(text);
    if (candidate) byCell.set(`${candidate.x},${candidate.y}`, candidate);
  }
  return [...byCell.values()].sort((a, b) => b.score.value - a.score.value);
}

export function describeReport(report) {
  const parts = [];
  if (report.depth !== undefined) parts.push(`depth ${report.depth}`);
  if (report.evaluation) parts.push(`evaluation ${report.evaluation.text}`);
  if (report.nodes !== undefined) parts.push(`${report.nodes} nodes`);
  if (report.timeMs !== undefined) parts.push(`${report.timeMs} ms`);
  if (report.pv.length > 0) parts.push(`pv ${report.pv.map((m) => `${m.x},${m.y}`).join(' ')}`);
  return parts.join(', ');
}
