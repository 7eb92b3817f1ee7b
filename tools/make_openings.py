#!/usr/bin/env python3
"""Makes an openings file for the match tool: openings of 2 to 4 stones in
the 5 x 5 cells around the board's centre, seeded, so that the same command
writes the same file to the byte.

    python3 tools/make_openings.py --board 20 --count 300 --seed 20 \\
        > tools/openings/openings_20.txt

An opening is kept when
- its stones form one group: each stone within two cells (in x and in y) of
  an earlier one;
- no other kept opening is the same shape, under the eight symmetries of the
  board and any shift (so no two are alike on the board either);
- neither side has three stones in one five-cell window of a line that holds
  no stone of the other side (the start of an open three or a broken three);
- it is roughly balanced by a small count: each side's stones that share a
  line within four cells, with no opposing stone in the five-cell stretch
  between and around them, score 3 (neighbours), 2 (one cell apart) or 1;
  the side to move gets 2 for its tempo, and the two sides' totals may
  differ by at most 2. Colour-swapped game pairs take out what imbalance is
  left; the engines' own evaluations are not asked.

The file: a comment header, then one opening a line, the stones in the order
of play in absolute protocol coordinates x,y (see tools/match_tool/openings.py).
"""

import argparse
import random
import sys

from match_tool.board import DIRECTIONS, FIRST, SECOND, shape_key

BOX_RADIUS = 2  # stones within this many cells of the centre, in x and in y
GROUP_REACH = 2  # a stone's distance to an earlier one, in x and in y
TEMPO = 2
MAX_IMBALANCE = 2
PAIR_WEIGHT = {1: 3, 2: 2, 3: 1, 4: 1}  # by distance along the line
FOUR_STONES = 4
TRIES_PER_OPENING = 2000


def colour_of(i):
    return FIRST if i % 2 == 0 else SECOND


def _windows_with(stones, a, b, direction):
    """Whether some five-cell window of the line through a and b covers both
    and holds no stone of the other colour."""
    dx, dy = direction
    colour = stones[a]
    for start in range(-4, 1):
        cells = [(a[0] + (start + i) * dx, a[1] + (start + i) * dy) for i in range(5)]
        if b in cells and all(stones.get(c, colour) == colour for c in cells):
            return True
    return False


def _on_line(a, b):
    """(direction, distance) when b lies on a line through a within 4 cells."""
    for dx, dy in DIRECTIONS:
        for d in range(1, 5):
            if (a[0] + d * dx, a[1] + d * dy) == b or (a[0] - d * dx, a[1] - d * dy) == b:
                return (dx, dy), d
    return None


def potential(stones, colour):
    cells = [c for c, owner in stones.items() if owner == colour]
    total = 0
    for i, a in enumerate(cells):
        for b in cells[i + 1:]:
            found = _on_line(a, b)
            if found and _windows_with(stones, a, b, found[0]):
                total += PAIR_WEIGHT[found[1]]
    return total


def has_three(stones):
    """Three stones of one colour in a five-cell window free of the other's."""
    for (x, y), colour in stones.items():
        for dx, dy in DIRECTIONS:
            for start in range(-4, 1):
                cells = [(x + (start + i) * dx, y + (start + i) * dy) for i in range(5)]
                owners = [stones.get(c) for c in cells]
                if owners.count(colour) >= 3 and all(o in (None, colour) for o in owners):
                    return True
    return False


def acceptable(moves):
    stones = {move: colour_of(i) for i, move in enumerate(moves)}
    if has_three(stones):
        return False
    to_move = colour_of(len(moves))
    balance = potential(stones, FIRST) - potential(stones, SECOND)
    balance += TEMPO if to_move == FIRST else -TEMPO
    return abs(balance) <= MAX_IMBALANCE


def random_opening(rng, centre, stones):
    moves = []
    while len(moves) < stones:
        x = centre + rng.randint(-BOX_RADIUS, BOX_RADIUS)
        y = centre + rng.randint(-BOX_RADIUS, BOX_RADIUS)
        if (x, y) in moves:
            continue
        if moves and not any(abs(x - mx) <= GROUP_REACH and abs(y - my) <= GROUP_REACH
                             for mx, my in moves):
            continue
        moves.append((x, y))
    return moves


def enumerated_openings(centre, stones):
    """Every acceptable shape of `stones` stones once, in a fixed order: the
    box's cells taken in every order, each shape at its first placement."""
    cells = [(centre + dx, centre + dy) for dy in range(-BOX_RADIUS, BOX_RADIUS + 1)
             for dx in range(-BOX_RADIUS, BOX_RADIUS + 1)]
    found = {}

    def extend(moves):
        if len(moves) == stones:
            key = shape_key(moves)
            if key not in found and acceptable(moves):
                found[key] = list(moves)
            return
        for x, y in cells:
            if (x, y) not in moves and (not moves or any(
                    abs(x - mx) <= GROUP_REACH and abs(y - my) <= GROUP_REACH
                    for mx, my in moves)):
                extend(moves + [(x, y)])

    extend([])
    return list(found.values())


def centred(moves, centre):
    """The opening shifted so that the middle of its bounding box is at the
    centre (rounded down)."""
    xs = [x for x, _ in moves]
    ys = [y for _, y in moves]
    sx = centre - (min(xs) + max(xs)) // 2
    sy = centre - (min(ys) + max(ys)) // 2
    return [(x + sx, y + sy) for x, y in moves]


def make_openings(size, count, seed):
    """Every two- and three-stone shape, then four-stone ones drawn at random
    (seeded) until there are `count`."""
    rng = random.Random(seed)
    centre = size // 2
    openings = (enumerated_openings(centre, 2) + enumerated_openings(centre, 3))[:count]
    seen = {shape_key(moves) for moves in openings}
    tries = 0
    while len(openings) < count:
        tries += 1
        if tries > TRIES_PER_OPENING * count:
            raise SystemExit("only %d distinct openings found" % len(openings))
        moves = random_opening(rng, centre, FOUR_STONES)
        key = shape_key(moves)
        if key not in seen and acceptable(moves):
            seen.add(key)
            openings.append(moves)
    return [centred(moves, centre) for moves in openings]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--board", type=int, default=20)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20)
    args = parser.parse_args()
    openings = make_openings(args.board, args.count, args.seed)
    out = sys.stdout
    out.write("# Openings for a %d x %d board (freestyle, exactly five and caro), made by\n"
              "#   python3 tools/make_openings.py --board %d --count %d --seed %d\n"
              "# One opening a line: its stones in the order of play, the first player's\n"
              "# first, as absolute protocol coordinates x,y. The first player is to move\n"
              "# after an even number of stones, the second after an odd one.\n"
              % (args.board, args.board, args.board, args.count, args.seed))
    by_stones = {}
    for moves in openings:
        by_stones[len(moves)] = by_stones.get(len(moves), 0) + 1
    out.write("# %d openings: %s.\n" % (len(openings), ", ".join(
        "%d of %d stones" % (n, stones) for stones, n in sorted(by_stones.items()))))
    for moves in openings:
        out.write(" ".join("%d,%d" % move for move in moves) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
