#!/usr/bin/env python3
"""What the engines of a match said of their searches, from the MESSAGE
lines that `tools/match.py --log-messages FILE` keeps.

    python3 tools/message_stats.py MESSAGES [--turn-ms 1000]
    python3 tools/message_stats.py MESSAGES --reported-wins MATCH.json --engine NAME

The first form prints, for each engine and each kind of move, the mean depth,
selective depth, nodes a second and share of the turn of its searched moves:
"open" where the search ended with a value, "win" and "loss" where it ended
with a proven result, "all" over all of them. A move is a searched one when
its report counts 1000 nodes or more (below that the root decided alone: a
five to make or to block, a book move).

Two report formats are read:
- Zelvora Plus: one line a move, `MESSAGE depth D-S ev V n N n/s R tm T ...`,
  V a number or "win in K" / "loss in K".
- The partner's: one line an iteration, `MESSAGE Speed 1424K | Depth 21-21 |
  Eval +M25 | Node 210K | Time 148ms`, a proven value written with M; a
  move's report is its last line, the one before the time falls again.

The second form lists the games NAME lost after reporting a win: the game,
the index in the game's moves (after the opening) of NAME's move whose
report first said so, and what it said ("win in K", or 29343, the value of a
node whose capped list of moves all lost: likely, not proven). It takes
NAME's reports of a game for its moves in order, one each, as Plus writes
them; an engine that skips the report of some moves gets later indices.
"""

import argparse
import collections
import json
import re
import sys

PLUS_LINE = re.compile(
    r"game (\d+) (\S+): MESSAGE depth (\d+)-(\d+) ev (.+?) n (\d+) n/s (\d+) tm (\d+)")
PARTNER_LINE = re.compile(
    r"game (\d+) (\S+): MESSAGE Speed (\S+) \| Depth (\d+)-(\d+) \| Eval (\S+) \| "
    r"Node (\S+) \| Time (\d+)ms")
SEARCHED_NODES = 1000
# A node of a capped list whose searched moves all lost, seen from above.
CAPPED_WIN = "29343"

Move = collections.namedtuple("Move", "game engine depth seldepth nps time_ms value kind nodes")


def count(text):
    """A count as the partner writes it: 1424K, 2.5M or 987."""
    scale = {"K": 1e3, "M": 1e6}.get(text[-1:], 1)
    return float(text[:-1] if scale != 1 else text) * scale


def plus_kind(value):
    if re.fullmatch(r"-?\d+", value):
        return "open"
    return "win" if value.startswith("win") else "loss"


def partner_kind(value):
    if "M" not in value:
        return "open"
    return "win" if value.startswith("+") else "loss"


def read_moves(lines):
    """Every move's report, in the order of the file."""
    moves = []
    last = {}  # (game, engine) -> the partner's latest iteration line
    for line in lines:
        m = PLUS_LINE.match(line)
        if m:
            game, engine, d, s, value, nodes, nps, ms = m.groups()
            value = value.strip()
            moves.append(Move(int(game), engine, int(d), int(s), int(nps), int(ms), value,
                              plus_kind(value), int(nodes)))
            continue
        m = PARTNER_LINE.match(line)
        if not m:
            continue
        game, engine, speed, d, s, value, nodes, ms = m.groups()
        line_move = Move(int(game), engine, int(d), int(s), count(speed), int(ms), value,
                         partner_kind(value), count(nodes))
        key = (line_move.game, engine)
        if key in last and line_move.time_ms < last[key].time_ms:
            moves.append(last[key])
        last[key] = line_move
    moves.extend(last.values())
    return moves


def summarize(moves, turn_ms):
    """{(engine, kind): (moves, depth, selective, nodes/s, share of the turn)}."""
    groups = collections.defaultdict(list)
    for m in moves:
        if m.nodes < SEARCHED_NODES:
            continue
        for kind in (m.kind, "all"):
            groups[(m.engine, kind)].append(m)
    table = {}
    for key, group in groups.items():
        n = len(group)
        table[key] = (n, sum(m.depth for m in group) / n, sum(m.seldepth for m in group) / n,
                      sum(m.nps for m in group) / n, sum(m.time_ms for m in group) / n / turn_ms)
    return table


def reported_wins(moves, games, engine):
    """[(game, move index, value)] for the games `engine` lost after it had
    reported a win: its first such report in each. `games` is the match
    json's game_list."""
    said = collections.defaultdict(list)
    for m in moves:
        if m.engine == engine:
            said[m.game].append(m.value)
    found = []
    for g in games:
        if g["winner"] in (engine, None):
            continue
        stones = len(g["opening"].split())
        colour = 0 if g["first"] == engine else 1  # the first engine plays Black
        mine = [k for k in range(len(g["moves"].split())) if (stones + k) % 2 == colour]
        for k, value in zip(mine, said[g["number"]]):
            if value.startswith("win") or value == CAPPED_WIN:
                found.append((g["number"], k, value))
                break
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("messages")
    parser.add_argument("--turn-ms", type=float, default=1000)
    parser.add_argument("--reported-wins", metavar="MATCH_JSON")
    parser.add_argument("--engine")
    args = parser.parse_args(argv)
    with open(args.messages) as f:
        moves = read_moves(f)
    if args.reported_wins:
        if not args.engine:
            parser.error("--reported-wins needs --engine")
        with open(args.reported_wins) as f:
            games = json.load(f)["game_list"]
        for game, index, value in reported_wins(moves, games, args.engine):
            print(game, index, value)
        return 0
    for (engine, kind), (n, d, s, nps, share) in sorted(summarize(moves, args.turn_ms).items()):
        print(f"{engine:8} {kind:5} moves {n:5} depth {d:5.2f} sel {s:5.2f} "
              f"nps {nps / 1e3:7.0f}k turn {share:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
