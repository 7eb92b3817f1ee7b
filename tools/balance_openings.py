#!/usr/bin/env python3
"""Keeps the openings of a file that a brain's fixed-depth search values
near even for the side to move.

Openings drawn by shape alone (tools/make_openings.py) give the side to
move a large edge at gomoku: in self-play the first player wins most games
from them, so most colour-swapped pairs split 1-1 and tell two builds
apart only by the few that do not. This tool asks a brain for each opening's
value (the `ev` of its last `MESSAGE depth` line, from the side to move, in
the brain's own units) at `--depth` plies and keeps the openings whose value
lies within `--margin`; proven wins and losses are dropped. The brain is any
command that speaks the Gomocup protocol, takes `INFO max_depth` and writes
`MESSAGE depth D-S ev V ...` lines (Zelvora Plus does).

    python3 tools/balance_openings.py --engine build/release/pbrain-zelvora-plus \\
        --board 20 --depth 8 --margin 120 --concurrency 2 candidates.txt > balanced.txt

The output: a comment header (the command, the counts), then the kept
openings in the input's order, each with its value as a trailing comment.
"""

import argparse
import concurrent.futures
import re
import shlex
import sys
import time

from match_tool.brain import Brain, BrainGone, BrainTimeout
from match_tool.openings import format_opening, load_openings

VALUE = re.compile(r"^MESSAGE depth (\d+)-\d+ ev (-?\d+)\b")
PROVEN = re.compile(r"^MESSAGE depth \d+-\d+ ev (win|loss)")
REPLY_TIMEOUT_S = 120.0


def board_lines(moves):
    """BOARD lines for the side to move: its own stones 1, the other's 2."""
    to_move = len(moves) % 2  # 0: the first player moves next
    lines = ["BOARD"]
    for i, (x, y) in enumerate(moves):
        lines.append("%d,%d,%d" % (x, y, 1 if i % 2 == to_move else 2))
    lines.append("DONE")
    return lines


def parse_value(chatter):
    """The value of the deepest report, None when it was proven or absent."""
    value = None
    for line in chatter:
        if PROVEN.match(line):
            return None
        match = VALUE.match(line)
        if match:
            value = int(match.group(2))
    return value


class Valuer:
    """One brain, asked opening after opening."""

    def __init__(self, argv, args):
        self.brain = Brain(argv, "valuer")
        self.args = args
        self.brain.start()

    def value(self, moves):
        chatter = []
        self.brain.send(["START %d" % self.args.board, "INFO rule %d" % self.args.rule,
                         "INFO max_depth %d" % self.args.depth,
                         "INFO timeout_turn %d" % self.args.turn_ms])
        line, _ = self.brain.read_reply(time.monotonic() + REPLY_TIMEOUT_S)
        if line != "OK":
            raise BrainGone("answered START with %r" % line)
        self.brain.send(board_lines(moves))
        self.brain.read_reply(time.monotonic() + REPLY_TIMEOUT_S, chatter.append)
        return parse_value(chatter)

    def close(self):
        self.brain.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("openings")
    parser.add_argument("--engine", required=True, help="the brain's command line")
    parser.add_argument("--board", type=int, default=20)
    parser.add_argument("--rule", type=int, default=0)
    parser.add_argument("--depth", type=int, default=8)
    parser.add_argument("--margin", type=int, default=120)
    parser.add_argument("--turn-ms", type=int, default=30000,
                        help="the turn limit sent, a safety net above the depth")
    parser.add_argument("--concurrency", type=int, default=1)
    parser.add_argument("--limit", type=int, default=0, help="keep at most this many (0: all)")
    args = parser.parse_args()
    argv = shlex.split(args.engine)
    openings = [moves for _, moves in load_openings(args.openings, args.board, args.rule)]

    chunks = [openings[i::args.concurrency] for i in range(args.concurrency)]

    def value_chunk(chunk):
        valuer = Valuer(argv, args)
        try:
            return [valuer.value(moves) for moves in chunk]
        finally:
            valuer.close()

    with concurrent.futures.ThreadPoolExecutor(args.concurrency) as pool:
        results = list(pool.map(value_chunk, chunks))
    values = [None] * len(openings)
    for k, chunk_values in enumerate(results):
        for j, value in enumerate(chunk_values):
            values[k + j * args.concurrency] = value

    kept = [(moves, value) for moves, value in zip(openings, values)
            if value is not None and abs(value) <= args.margin]
    if args.limit:
        kept = kept[:args.limit]
    proven = sum(1 for value in values if value is None)
    sys.stdout.write("# %d of %d openings of %s valued within %d at depth %d (%d proven)"
                     " by %s; made by\n#   python3 tools/balance_openings.py %s\n"
                     % (len(kept), len(openings), args.openings, args.margin, args.depth,
                        proven, args.engine, " ".join(shlex.quote(a) for a in sys.argv[1:])))
    for moves, value in kept:
        sys.stdout.write("%s  # %d\n" % (format_opening(moves), value))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (BrainGone, BrainTimeout) as error:
        sys.exit("balance_openings: the brain failed: %s" % (error or "no reply in time"))
