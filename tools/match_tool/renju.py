"""Renju's forbidden points for the first player (black), judged by the
manager on its own board, independently of any engine.

A black move is forbidden when, with the stone on the board, it makes an
overline (six or more in a row), two or more fours (double four), or two or
more threes (double three). A move that makes exactly five is never
forbidden. The terms, for black:

- a five: exactly five black stones in a row;
- a four: four black stones that one more black stone (on an empty cell)
  turns into a five; four stones with two such cells (a straight four,
  .XXXX.) are one four, while a line like X.XXX.X holds two;
- a straight four: four in a row whose both ends give a five;
- a three: a line that one more black stone turns into a straight four,
  where that stone would not itself be forbidden (the recursive rule).

Only lines through the move count: the move must be one of the stones of
each four and three it is said to make."""

from .board import DIRECTIONS, EMPTY, FIRST

BLACK = FIRST


def _run(board, x, y, dx, dy):
    """The cells of the unbroken row of black stones through (x, y) along
    (dx, dy), (x, y) included."""
    cells = [(x, y)]
    for sign in (1, -1):
        cx, cy = x + sign * dx, y + sign * dy
        while board.at(cx, cy) == BLACK:
            cells.append((cx, cy))
            cx += sign * dx
            cy += sign * dy
    return cells


def _set(board, x, y, colour):
    board.cells[y * board.size + x] = colour


def _line_cells(x, y, dx, dy):
    """The cells of the line within four steps of (x, y), (x, y) left out."""
    return [(x + k * dx, y + k * dy) for k in range(-4, 5) if k != 0]


def _fives(board, x, y, dx, dy):
    """With black on (x, y): each empty cell of the line that a further black
    stone turns into exactly five through (x, y), with the four stones that
    five holds besides that cell."""
    found = []
    for cx, cy in _line_cells(x, y, dx, dy):
        if board.at(cx, cy) != EMPTY:
            continue
        _set(board, cx, cy, BLACK)
        run = _run(board, x, y, dx, dy)
        if len(run) == 5 and (cx, cy) in run:
            found.append(((cx, cy), frozenset(run) - {(cx, cy)}))
        _set(board, cx, cy, EMPTY)
    return found


def _fours(board, x, y, dx, dy):
    """How many fours black's stone on (x, y) stands in along one line: the
    distinct sets of four stones that some empty cell completes to five."""
    return len({stones for _, stones in _fives(board, x, y, dx, dy)})


def _straight_fours(board, x, y, dx, dy):
    """The four-stone sets through (x, y) along the line that two cells
    complete to a five: the straight fours."""
    ends = {}
    for cell, stones in _fives(board, x, y, dx, dy):
        ends.setdefault(stones, []).append(cell)
    return [stones for stones, cells in ends.items() if len(cells) >= 2]


def _three(board, x, y, dx, dy, depth):
    """Whether black's stone on (x, y) stands in a three along the line: a
    further stone on an empty cell of the line, not itself forbidden, makes
    a straight four of both. (A four of the line cannot also grow into such
    a straight four: its far stone would turn either end into an overline.)"""
    for cx, cy in _line_cells(x, y, dx, dy):
        if board.at(cx, cy) != EMPTY:
            continue
        _set(board, cx, cy, BLACK)
        made = any((cx, cy) in stones for stones in _straight_fours(board, x, y, dx, dy))
        _set(board, cx, cy, EMPTY)
        if made and not _forbidden(board, cx, cy, depth + 1):
            return True
    return False


def _forbidden(board, x, y, depth):
    if board.at(x, y) != EMPTY:
        return False
    _set(board, x, y, BLACK)
    try:
        if any(len(_run(board, x, y, dx, dy)) == 5 for dx, dy in DIRECTIONS):
            return False
        if any(len(_run(board, x, y, dx, dy)) >= 6 for dx, dy in DIRECTIONS):
            return True
        if sum(_fours(board, x, y, dx, dy) for dx, dy in DIRECTIONS) >= 2:
            return True
        # The recursion ends: each level fills one more cell of a line.
        if depth > 8:
            return False
        threes = 0
        for dx, dy in DIRECTIONS:
            if _three(board, x, y, dx, dy, depth):
                threes += 1
                if threes >= 2:
                    return True
        return False
    finally:
        _set(board, x, y, EMPTY)


def forbidden(board, x, y):
    """Whether black may not play on the empty cell (x, y): the reason
    ("overline", "double four", "double three") or None."""
    if board.at(x, y) != EMPTY:
        return None
    if not _forbidden(board, x, y, 0):
        return None
    _set(board, x, y, BLACK)
    try:
        if any(len(_run(board, x, y, dx, dy)) >= 6 for dx, dy in DIRECTIONS):
            return "overline"
        if sum(_fours(board, x, y, dx, dy) for dx, dy in DIRECTIONS) >= 2:
            return "double four"
        return "double three"
    finally:
        _set(board, x, y, EMPTY)
