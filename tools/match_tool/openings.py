"""Opening files: one opening a line, its stones in the order of play (the
first player's first), each as `x,y` in the protocol's absolute coordinates,
separated by spaces. `#` starts a comment that runs to the end of the line;
blank lines are skipped. A line holding only `-` is the empty opening."""

import os
import re

from .board import FIRST, SECOND, Board, winning_line

OPENINGS_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "openings")
MOVE = re.compile(r"^(\d+),(\d+)$")


class OpeningError(Exception):
    pass


def default_openings_path(size):
    """The shipped file for a board size, or None when there is none."""
    path = os.path.join(OPENINGS_DIR, "openings_%d.txt" % size)
    return path if os.path.exists(path) else None


def format_opening(moves):
    return " ".join("%d,%d" % move for move in moves) if moves else "-"


def parse_opening(text):
    """The moves of one line (its comment removed), or None for a blank line."""
    text = text.split("#", 1)[0].strip()
    if not text:
        return None
    if text == "-":
        return []
    moves = []
    for field in text.split():
        match = MOVE.match(field)
        if not match:
            raise OpeningError("%r is not a move x,y" % field)
        moves.append((int(match.group(1)), int(match.group(2))))
    return moves


def check_opening(moves, size, rule):
    """Raises OpeningError unless the stones fit the board, on distinct cells,
    and neither side has already won."""
    board = Board(size)
    for i, (x, y) in enumerate(moves):
        if not board.inside(x, y):
            raise OpeningError("%d,%d is off the %d x %d board" % (x, y, size, size))
        if board.at(x, y) != 0:
            raise OpeningError("%d,%d is taken twice" % (x, y))
        board.place(x, y, FIRST if i % 2 == 0 else SECOND)
        if winning_line(board, x, y, rule):
            raise OpeningError("the stone at %d,%d already wins" % (x, y))
    if board.full():
        raise OpeningError("the opening fills the board")


def load_openings(path, size, rule):
    """[(line number, moves)] of a file, every opening checked for the board."""
    openings = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            try:
                moves = parse_opening(line)
                if moves is not None:
                    check_opening(moves, size, rule)
                    openings.append((number, moves))
            except OpeningError as error:
                raise OpeningError("%s line %d: %s" % (path, number, error)) from None
    if not openings:
        raise OpeningError("%s holds no opening" % path)
    return openings
