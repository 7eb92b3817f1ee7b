#!/usr/bin/env python3
"""Openings for testing a tuned evaluation on shapes its games never had:
drawn as tools/make_openings.py draws its four-stone ones (one group, no
three of a side in a free five-cell window, roughly balanced), but with
--stones stones in a box of --radius cells around the centre, and none of
the same shape (under the board's symmetries and shifts) as an opening in
the files given. Seeded, so the same command writes the same file.

    python3 tools/tuner/fresh_openings.py --stones 6 --radius 3 --count 300 \\
        --seed 7 [--exclude FILE ...] > fresh.txt
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import make_openings  # noqa: E402
from match_tool.board import shape_key  # noqa: E402
from match_tool.openings import load_openings  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--board", type=int, default=20)
    parser.add_argument("--stones", type=int, default=6)
    parser.add_argument("--radius", type=int, default=3)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--exclude", nargs="*", default=[])
    args = parser.parse_args()
    seen = set()
    for path in args.exclude:
        for _, opening in load_openings(path, args.board, 0):
            if opening:
                seen.add(shape_key(opening))
    make_openings.BOX_RADIUS = args.radius
    rng = random.Random(args.seed)
    centre = args.board // 2
    openings = []
    tries = 0
    while len(openings) < args.count:
        tries += 1
        if tries > make_openings.TRIES_PER_OPENING * args.count:
            raise SystemExit("only %d fresh openings found" % len(openings))
        moves = make_openings.random_opening(rng, centre, args.stones)
        key = shape_key(moves)
        if key not in seen and make_openings.acceptable(moves):
            seen.add(key)
            openings.append(make_openings.centred(moves, centre))
    sys.stdout.write("# %d openings of %d stones within %d cells of the centre, none shaped as\n"
                     "# one in %s; made by\n#   python3 tools/tuner/fresh_openings.py --board %d "
                     "--stones %d --radius %d --count %d --seed %d%s\n"
                     % (len(openings), args.stones, args.radius,
                        ", ".join(args.exclude) or "no file", args.board, args.stones,
                        args.radius, args.count, args.seed,
                        " --exclude " + " ".join(args.exclude) if args.exclude else ""))
    for moves in openings:
        sys.stdout.write(" ".join("%d,%d" % move for move in moves) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
