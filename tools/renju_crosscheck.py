"""Cross-checks Plus's renju forbidden points against the match tool's own
judge (tools/match_tool/renju.py) on random positions: each position goes to
the engine as YXBOARD ... DONE, YXSHOWFORBID gives the engine's points, and
the judge's points are worked out here. Positions are crowded around the
centre with more Black stones than White, so that double threes, double
fours and overlines come often, recursive cases among them.

    python3 tools/renju_crosscheck.py build/release/pbrain-zelvora-plus \\
        [--positions N] [--seed S] [--board N]

Prints the counts of positions, forbidden points by reason and
disagreements (each one with its position); exits 1 on any disagreement."""

import argparse
import random
import subprocess
import sys

from match_tool import renju
from match_tool.board import EMPTY, FIRST, SECOND, Board


def random_position(rng, size):
    board = Board(size)
    black = rng.randint(6, 24)
    white = rng.randint(black // 2, black)
    reach = rng.choice([4, 5, 6, size // 2])
    centre = size // 2
    for colour, count in ((FIRST, black), (SECOND, white)):
        placed = 0
        while placed < count:
            x = min(size - 1, max(0, centre + rng.randint(-reach, reach)))
            y = min(size - 1, max(0, centre + rng.randint(-reach, reach)))
            if board.at(x, y) == EMPTY:
                board.place(x, y, colour)
                placed += 1
    return board


def judge_points(board):
    points = {}
    for y in range(board.size):
        for x in range(board.size):
            reason = renju.forbidden(board, x, y)
            if reason:
                points[(x, y)] = reason
    return points


def engine_session(board):
    """The engine's input for one position: Black is the engine (owner 1),
    which the block's counts (Black never fewer) make the first player."""
    lines = ["YXBOARD"]
    for y in range(board.size):
        for x in range(board.size):
            colour = board.at(x, y)
            if colour != EMPTY:
                lines.append("%d,%d,%d" % (x, y, 1 if colour == FIRST else 2))
    lines += ["DONE", "YXSHOWFORBID"]
    return lines


def parse_forbid(line):
    words = line.split()
    assert words and words[0] == "FORBID", line
    digits = "".join(words[1:])
    assert len(digits) % 4 == 0, line
    return {(int(digits[i:i + 2]), int(digits[i + 2:i + 4])) for i in range(0, len(digits), 4)}


def draw(board, marks):
    rows = []
    for y in range(board.size):
        row = ""
        for x in range(board.size):
            colour = board.at(x, y)
            row += "X" if colour == FIRST else "O" if colour == SECOND else marks.get((x, y), ".")
        rows.append(row)
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("engine")
    parser.add_argument("--positions", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--board", type=int, default=15)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    boards = [random_position(rng, args.board) for _ in range(args.positions)]
    script = ["START %d" % args.board, "INFO rule 4"]
    for board in boards:
        script += engine_session(board)
    script.append("END")
    out = subprocess.run([args.engine], input="\n".join(script) + "\n", capture_output=True,
                         text=True, check=True).stdout
    answers = [line for line in out.splitlines() if line.startswith("FORBID")]
    if len(answers) != len(boards):
        print("the engine answered %d of %d positions" % (len(answers), len(boards)))
        return 1
    reasons = {}
    disagreements = 0
    for board, answer in zip(boards, answers):
        judged = judge_points(board)
        for reason in judged.values():
            reasons[reason] = reasons.get(reason, 0) + 1
        engine = parse_forbid(answer)
        if engine != set(judged):
            disagreements += 1
            if disagreements <= 5:
                marks = {p: "E" for p in engine - set(judged)}
                marks.update({p: "J" for p in set(judged) - engine})
                print("disagreement (E: engine only, J: judge only):")
                print(draw(board, marks))
    total = sum(reasons.values())
    print("%d positions, %d forbidden points (%s), %d disagreements" %
          (len(boards), total, ", ".join("%s %d" % kv for kv in sorted(reasons.items())),
           disagreements))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
