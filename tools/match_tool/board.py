"""The board the manager keeps, the win test of each rule, and the board's
symmetries (shared with the opening generator).

Coordinates are the protocol's: x is the column, y the row, both from 0.
Colours: FIRST is the player who moves first (the owner of the opening's
first stone), SECOND the other one."""

EMPTY = 0
FIRST = 1
SECOND = 2
EDGE = -1  # what lies past the board's border

# INFO rule values: a bit mask in the protocol.
FREESTYLE = 0
EXACT_FIVE = 1
CONTINUOUS = 2
RENJU = 4
CARO = 8
RULE_NAMES = {FREESTYLE: "freestyle", EXACT_FIVE: "exactly five", RENJU: "renju", CARO: "caro"}

MIN_SIZE = 5
MAX_SIZE = 20

# Right, down, down-right, down-left: each line through a cell once.
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


def rule_error(rule):
    """None when the tool can adjudicate `rule`, else the reason it cannot."""
    if rule in RULE_NAMES:
        return None
    if rule & CONTINUOUS:
        return "rule %d (continuous game) is not supported: games end at the first five" % rule
    return "rule %d is not supported (0 freestyle, 1 exactly five, 4 renju, 8 caro)" % rule


def other(colour):
    return SECOND if colour == FIRST else FIRST


class Board:
    """A square board of `size` x `size` cells; cells[y * size + x]."""

    def __init__(self, size):
        self.size = size
        self.cells = [EMPTY] * (size * size)
        self.stones = 0

    def inside(self, x, y):
        return 0 <= x < self.size and 0 <= y < self.size

    def at(self, x, y):
        return self.cells[y * self.size + x] if self.inside(x, y) else EDGE

    def place(self, x, y, colour):
        assert self.at(x, y) == EMPTY
        self.cells[y * self.size + x] = colour
        self.stones += 1

    def full(self):
        return self.stones == self.size * self.size


def _run(board, x, y, dx, dy, colour):
    """How many stones of `colour` follow (x, y) in direction (dx, dy), and
    what lies just past them."""
    n = 0
    x += dx
    y += dy
    while board.at(x, y) == colour:
        n += 1
        x += dx
        y += dy
    return n, board.at(x, y)


def winning_line(board, x, y, rule):
    """The cells of a line that the stone at (x, y) wins with under `rule`,
    or None. Freestyle: five or more in a row. Exactly five: a row of exactly
    five; a longer row (overline) does not win, though another direction may.
    Caro, as the Gomocup judge plays it: more than five wins; exactly five
    wins unless the opponent's stones close both ends (a row ending at the
    board's edge is not closed there). Renju: exactly five
    for the first player, five or more for the second (the first player's
    forbidden points are judged before the stone is placed, in renju.py)."""
    colour = board.at(x, y)
    assert colour in (FIRST, SECOND)
    for dx, dy in DIRECTIONS:
        ahead, end_ahead = _run(board, x, y, dx, dy, colour)
        behind, end_behind = _run(board, x, y, -dx, -dy, colour)
        length = 1 + ahead + behind
        overline_wins = rule in (FREESTYLE, CARO) or (rule == RENJU and colour == SECOND)
        if length < 5 or (length > 5 and not overline_wins):
            continue
        if (rule == CARO and length == 5 and end_ahead == other(colour)
                and end_behind == other(colour)):
            continue
        return [(x + i * dx, y + i * dy) for i in range(-behind, ahead + 1)]
    return None


# The eight symmetries of a square, as maps of offsets (dx, dy).
SYMMETRIES = (
    lambda dx, dy: (dx, dy),
    lambda dx, dy: (-dx, dy),
    lambda dx, dy: (dx, -dy),
    lambda dx, dy: (-dx, -dy),
    lambda dx, dy: (dy, dx),
    lambda dx, dy: (-dy, dx),
    lambda dx, dy: (dy, -dx),
    lambda dx, dy: (-dy, -dx),
)


def board_images(moves, size):
    """The opening `moves` under each of the board's eight symmetries, as
    sets of (x, y, colour). The board's centre is at ((size - 1) / 2, ...),
    so offsets are taken doubled to stay whole numbers."""
    stones = [(2 * x - (size - 1), 2 * y - (size - 1), FIRST if i % 2 == 0 else SECOND)
              for i, (x, y) in enumerate(moves)]
    images = []
    for symmetry in SYMMETRIES:
        image = set()
        for dx, dy, colour in stones:
            tx, ty = symmetry(dx, dy)
            image.add(((tx + size - 1) // 2, (ty + size - 1) // 2, colour))
        images.append(frozenset(image))
    return images


def board_key(moves, size):
    """One key for all eight images of an opening on its board."""
    return min(tuple(sorted(image)) for image in board_images(moves, size))


def shape_key(moves):
    """One key for an opening wherever it stands: the same for any image of
    it under the eight symmetries and any shift."""
    keys = []
    for symmetry in SYMMETRIES:
        stones = [symmetry(x, y) + (FIRST if i % 2 == 0 else SECOND,)
                  for i, (x, y) in enumerate(moves)]
        min_x = min(s[0] for s in stones)
        min_y = min(s[1] for s in stones)
        keys.append(tuple(sorted((x - min_x, y - min_y, c) for x, y, c in stones)))
    return min(keys)
