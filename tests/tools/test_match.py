"""Tests of the match tool (tools/match.py): the adjudication on boards
drawn as text, the Elo and SPRT arithmetic against values worked out here,
the shipped openings, and whole matches of the real tool against the fake
brains in fixtures/fake_brain.py (scripted moves and scripted faults)."""

import concurrent.futures
import json
import math
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(REPO, "tools")
TOOL = os.path.join(TOOLS, "match.py")
FAKE = os.path.join(HERE, "fixtures", "fake_brain.py")
sys.path.insert(0, TOOLS)

from match_tool import board, renju, stats  # noqa: E402
from match_tool.openings import OpeningError, load_openings  # noqa: E402

# Five in the top row for the first engine; cells two apart, which never make
# five, for the second.
ROW_FIVE = "0,0 1,0 2,0 3,0 4,0"
SPACED = " ".join("%d,10" % x for x in range(0, 20, 2))


def fake(*options):
    """The command line of a fake brain."""
    return " ".join(shlex.quote(word) for word in [sys.executable, FAKE] + list(options))


def run_match(engine1, engine2, *options):
    """Runs the tool; returns (JSON summary or None, stdout, stderr, exit code)."""
    with tempfile.TemporaryDirectory() as folder:
        summary_path = os.path.join(folder, "summary.json")
        command = [sys.executable, TOOL, "--engine1", engine1, "--engine2", engine2,
                   "--json", summary_path] + list(options)
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
        summary = None
        if os.path.exists(summary_path):
            with open(summary_path) as f:
                summary = json.load(f)
        return summary, done.stdout, done.stderr, done.returncode


def recorded(path):
    """[(pid, line)] that a fake wrote with --record."""
    with open(path) as f:
        return [(int(pid), line) for pid, _, line in (l.rstrip("\n").partition(" ") for l in f)]


def sessions(path):
    """The lines a fake read, one list per process, in order of start."""
    by_pid = {}
    for pid, line in recorded(path):
        by_pid.setdefault(pid, []).append(line)
    return list(by_pid.values())


class AdjudicationTest(unittest.TestCase):
    """Each diagram line is one row (y), each character one column (x); 'X'
    is the first player's stone, 'O' the second's, '.' empty. The stone just
    played is written in lower case; the test asks whether it wins, and the
    expected value is the length of the winning line (0: no win)."""

    CASES = [
        # name, rule, board size, diagram, where its top-left cell lies, expected
        ("five in a row", board.FREESTYLE, 9, ["XXxXX"], (0, 0), 5),
        ("four is not five", board.FREESTYLE, 9, ["XXxX."], (0, 0), 0),
        ("a gap breaks the row", board.FREESTYLE, 9, ["XX.xXX"], (0, 0), 0),
        ("an opposing stone breaks the row", board.FREESTYLE, 9, ["XXxOXX"], (0, 0), 0),
        ("freestyle: an overline wins", board.FREESTYLE, 9, ["XXXxXX"], (0, 0), 6),
        ("the second player's five", board.FREESTYLE, 9, ["OOoOO"], (2, 3), 5),
        ("down the column", board.FREESTYLE, 9, ["X", "X", "x", "X", "X"], (8, 4), 5),
        ("corner to corner", board.FREESTYLE, 5,
         ["x....", ".X...", "..X..", "...X.", "....X"], (0, 0), 5),
        ("the anti-diagonal", board.FREESTYLE, 5,
         ["....X", "...X.", "..x..", ".X...", "X...."], (0, 0), 5),
        ("the last row of the largest board", board.FREESTYLE, 20, ["XXXXx"], (15, 19), 5),
        ("exactly five: a five", board.EXACT_FIVE, 9, [".XXxXX."], (0, 0), 5),
        ("exactly five: an overline", board.EXACT_FIVE, 9, ["XXXxXX"], (0, 0), 0),
        ("exactly five: a long overline", board.EXACT_FIVE, 9, ["XXXxXXXXX"], (0, 0), 0),
        ("exactly five: an overline one way, a five another", board.EXACT_FIVE, 9,
         ["...X...", "...X...", "XXXxXX.", "...X...", "...X..."], (0, 0), 5),
        ("exactly five: between the edges of the smallest board", board.EXACT_FIVE, 5,
         ["XXxXX"], (0, 0), 5),
        ("caro: an open five", board.CARO, 9, [".XXxXX."], (0, 0), 5),
        ("caro: a five closed at one end", board.CARO, 9, ["OXXxXX."], (0, 0), 5),
        ("caro: a five closed at both ends", board.CARO, 9, ["OXXxXXO"], (1, 1), 0),
        ("caro: the edge does not close a five", board.CARO, 9, ["XXxXXO"], (0, 0), 5),
        ("caro: closed at both ends on the diagonal", board.CARO, 9,
         ["O......", ".X.....", "..X....", "...x...", "....X..", ".....X.", "......O"],
         (0, 0), 0),
        ("caro: closed one way, open another", board.CARO, 9,
         ["...X...", "...X...", "OXXxXXO", "...X...", "...X..."], (0, 0), 5),
        ("caro: an overline", board.CARO, 9, ["XXXxXX"], (0, 0), 6),
    ]

    def test_diagrams(self):
        for name, rule, size, diagram, (x0, y0), expected in self.CASES:
            with self.subTest(name):
                b = board.Board(size)
                last = None
                for dy, row in enumerate(diagram):
                    for dx, c in enumerate(row):
                        if c.upper() in "XO":
                            b.place(x0 + dx, y0 + dy, board.FIRST if c.upper() == "X"
                                    else board.SECOND)
                        if c in "xo":
                            last = (x0 + dx, y0 + dy)
                line = board.winning_line(b, last[0], last[1], rule)
                self.assertEqual(len(line) if line else 0, expected)
                if line:
                    self.assertIn(last, line)
                    self.assertTrue(all(b.at(x, y) == b.at(*last) for x, y in line))

    def test_rules_without_an_adjudicator_are_refused(self):
        self.assertIsNone(board.rule_error(board.CARO))
        self.assertIsNone(board.rule_error(board.RENJU))
        self.assertIn("not supported", board.rule_error(board.CONTINUOUS))
        self.assertIn("not supported", board.rule_error(3))


RULE_CASES = os.path.join(REPO, "tests", "rules", "rule_cases.txt")


def rule_cases():
    """The house's table of rule cases (its header describes the format):
    [(name, rule, colour, result, rows)]."""
    cases = []
    with open(RULE_CASES) as f:
        for line in f:
            if line.startswith("  "):
                cases[-1][4].append(line.strip())
            elif line.strip() and not line.startswith("#"):
                rule, colour, result, name = line.split(None, 3)
                cases.append((name.strip(), int(rule), colour, result, []))
    return cases


class RuleCasesTest(unittest.TestCase):
    """The table that the engine's and the page's tests read too, through the
    tool's win test and, for black under renju, its forbidden points."""

    def test_rule_cases(self):
        cases = rule_cases()
        self.assertGreaterEqual(len(cases), 40)
        for name, rule, colour, result, rows in cases:
            with self.subTest("rule %d %s: %s" % (rule, colour, name)):
                b = board.Board(15)
                for y, row in enumerate(rows):
                    for x, c in enumerate(row):
                        if c in "xo":
                            b.place(x, y, board.FIRST if c == "x" else board.SECOND)
                        elif c == "*":
                            move = (x, y)
                mover = board.FIRST if colour == "black" else board.SECOND
                reason = None
                if rule == board.RENJU and mover == board.FIRST:
                    reason = renju.forbidden(b, *move)
                forbidden = None if result in ("win", "none") else result.replace("-", " ")
                self.assertEqual(reason, forbidden)
                b.place(move[0], move[1], mover)
                self.assertEqual(board.winning_line(b, move[0], move[1], rule) is not None,
                                 result == "win")


class RenjuTest(unittest.TestCase):
    """The first player's forbidden points under renju, on a 15 x 15 board.
    Diagrams as above; '?' is the empty cell asked about."""

    CASES = [
        # name, diagram, expected reason (None: black may play there), and
        # where the diagram's top-left cell lies
        ("one open three", [".XX?.."], None, (3, 3)),
        ("double three across", ["...X...", "...X...", ".XX?...", "......."], "double three",
         (3, 3)),
        ("double three on the diagonals", ["X...X", ".X.X.", "..?..", ".....", "....."],
         "double three", (3, 3)),
        ("a split three counts", [".X.X?.", "......", "....X.", "....X.", "......"],
         "double three", (3, 3)),
        ("a three closed at one end is none", ["OXX?...", "...X...", "...X..."], None, (3, 3)),
        ("a three the edge closes is none", ["XX?...", "..X...", "..X..."], None, (0, 3)),
        ("the same three away from the edge", ["XX?...", "..X...", "..X..."], "double three",
         (3, 3)),
        ("four-three is allowed", ["...X...", "...X...", ".XX?...", "...X..."], None, (3, 3)),
        ("a broken four and a three", ["X.XX?..", "....X..", "....X.."], None, (3, 3)),
        ("double four across", ["...X...", "...X...", "XXX?...", "...X..."], "double four",
         (3, 3)),
        ("double four in one line", ["X.X?X.X"], "double four", (3, 3)),
        ("overline", ["XXX?XX"], "overline", (3, 3)),
        ("a long overline", ["XXXX?XXX"], "overline", (3, 3)),
        ("a five is never forbidden", ["XX?XX", "..X..", "..X..", "..X.."], None, (3, 3)),
        ("a five beside an overline elsewhere",
         ["XXXX?", "....X", "....X", "....X", "....X", "....X"], None, (3, 3)),
        # The horizontal three's only straight-four point, right of '?', is
        # an overline point in its column, so that three does not count.
        ("a three whose straight four is forbidden is none",
         ["......", "......", ".....X", "....XX", "....XX", "O.XX?.", ".....X", ".....X"],
         None, (3, 3)),
        ("the same without the overline point is a double three",
         ["......", "......", "......", "....X.", "....X.", "O.XX?.", "......", "......"],
         "double three", (3, 3)),
    ]

    def test_diagrams(self):
        for name, diagram, expected, (x0, y0) in self.CASES:
            with self.subTest(name):
                b = board.Board(15)
                asked = None
                for dy, row in enumerate(diagram):
                    for dx, c in enumerate(row):
                        x, y = x0 + dx, y0 + dy
                        if c == "X":
                            b.place(x, y, board.FIRST)
                        elif c == "O":
                            b.place(x, y, board.SECOND)
                        elif c == "?":
                            asked = (x, y)
                before = list(b.cells)
                self.assertEqual(renju.forbidden(b, *asked), expected)
                self.assertEqual(b.cells, before, "the board is left as it was")

    def test_renju_fives(self):
        # White's overline wins; black's does not.
        b = board.Board(15)
        for x in (0, 1, 2, 4, 5, 3):
            b.place(x, 7, board.SECOND)
        self.assertEqual(len(board.winning_line(b, 3, 7, board.RENJU)), 6)
        b = board.Board(15)
        for x in (0, 1, 2, 4, 5):
            b.place(x, 7, board.FIRST)
        b.place(3, 7, board.FIRST)
        self.assertIsNone(board.winning_line(b, 3, 7, board.RENJU), "black's six is no five")
        b = board.Board(15)
        for x in (0, 1, 3, 4):
            b.place(x, 7, board.FIRST)
        b.place(2, 7, board.FIRST)
        self.assertEqual(len(board.winning_line(b, 2, 7, board.RENJU)), 5)


class StatsTest(unittest.TestCase):
    """Against values worked out by hand from the formulas."""

    def test_elo_of_a_score(self):
        self.assertEqual(stats.elo_from_score(0.5), 0.0)
        # 400 log10(0.7 / 0.3) = 400 * 0.367977 = 147.19
        self.assertAlmostEqual(stats.elo_from_score(0.7), 147.1907, places=3)
        self.assertAlmostEqual(stats.elo_from_score(0.3), -147.1907, places=3)
        self.assertEqual(stats.elo_from_score(0.0), -math.inf)
        self.assertEqual(stats.elo_from_score(1.0), math.inf)
        self.assertAlmostEqual(stats.expected_score(stats.elo_from_score(0.64)), 0.64)

    def test_trinomial_interval(self):
        # 6 wins, 2 losses, 2 draws: score 0.7; variance per game
        # (6 * 0.3^2 + 2 * 0.7^2 + 2 * 0.2^2) / 10 = 0.16; standard error
        # sqrt(0.16 / 10) = 0.126491; 0.7 -+ 1.96 * 0.126491 = 0.452082, 0.947918;
        # 400 log10(0.452082 / 0.547918) = -33.40, 400 log10(0.947918 / 0.052082) = 504.03.
        e = stats.estimate([6, 2, 2], stats.TRINOMIAL_VALUES, "trinomial")
        self.assertEqual(e.units, 10)
        self.assertAlmostEqual(e.score, 0.7)
        self.assertAlmostEqual(e.elo, 147.19, places=2)
        self.assertAlmostEqual(e.elo_low, -33.40, places=2)
        self.assertAlmostEqual(e.elo_high, 504.03, places=2)

    def test_pentanomial_interval_and_los(self):
        # Pairs scoring 0, 1/2, 1, 3/2, 2: 1, 2, 5, 8, 4 times (20 pairs). Mean
        # (2 * 0.25 + 5 * 0.5 + 8 * 0.75 + 4) / 20 = 0.65; variance
        # (0.65^2 + 2 * 0.4^2 + 5 * 0.15^2 + 8 * 0.1^2 + 4 * 0.35^2) / 20 = 0.07125;
        # error sqrt(0.07125 / 20) = 0.059687; LOS = Phi(0.15 / 0.059687) = 0.99402.
        e = stats.estimate([1, 2, 5, 8, 4], stats.PENTANOMIAL_VALUES, "pentanomial")
        self.assertAlmostEqual(e.score, 0.65)
        self.assertAlmostEqual(e.elo, 107.538, places=3)  # 400 log10(0.65 / 0.35)
        self.assertAlmostEqual(e.los, 0.99402, places=4)
        low = 0.65 - 1.959964 * 0.0596867
        self.assertAlmostEqual(e.elo_low, 400 * math.log10(low / (1 - low)), places=2)

    def test_all_losses_and_all_wins(self):
        lost = stats.estimate([0, 10, 0], stats.TRINOMIAL_VALUES, "trinomial")
        self.assertEqual(lost.elo, -math.inf)
        self.assertEqual(lost.los, 0.0)
        won = stats.estimate([0, 0, 0, 0, 3], stats.PENTANOMIAL_VALUES, "pentanomial")
        self.assertEqual(won.elo, math.inf)
        self.assertIsNone(stats.estimate([0, 0, 0], stats.TRINOMIAL_VALUES, "trinomial"))

    def test_sprt_llr(self):
        # The pairs above against elo0 = 0, elo1 = 10: s0 = 0.5,
        # s1 = 1 / (1 + 10^(-10/400)) = 0.514387;
        # LLR = 20 (s1 - s0)(2 * 0.65 - s0 - s1) / (2 * 0.07125) = 0.57672.
        test = stats.sprt([1, 2, 5, 8, 4], stats.PENTANOMIAL_VALUES, 0, 10)
        self.assertAlmostEqual(test.llr, 0.57672, places=4)
        self.assertEqual(test.verdict, "continue")
        # Wald's bounds for alpha = beta = 0.05: -+ ln(19) = -+2.944439.
        self.assertAlmostEqual(test.lower, -2.944439, places=5)
        self.assertAlmostEqual(test.upper, 2.944439, places=5)

    def test_sprt_verdicts(self):
        cases = [
            # counts (win, loss, draw), elo0, elo1, sign of LLR, verdict
            ([300, 200, 500], 0, 10, 1, "H1"),  # score 0.55, above s1
            ([200, 300, 500], 0, 10, -1, "H0"),  # score 0.45, below s0
            ([50, 50, 100], -10, 10, 0, "continue"),  # score 1/2, between: LLR 0
            ([10, 0, 0], 0, 10, 0, "continue"),  # all wins: no variance yet
        ]
        for counts, elo0, elo1, sign, verdict in cases:
            with self.subTest(counts=counts, elo=(elo0, elo1)):
                test = stats.sprt(counts, stats.TRINOMIAL_VALUES, elo0, elo1)
                self.assertEqual(test.verdict, verdict)
                if sign == 0:
                    self.assertAlmostEqual(test.llr, 0.0)
                else:
                    self.assertEqual(math.copysign(1, test.llr), sign)

    def test_sprt_bounds_follow_alpha_and_beta(self):
        lower, upper = stats.sprt_bounds(0.1, 0.02)
        self.assertAlmostEqual(lower, math.log(0.02 / 0.9))
        self.assertAlmostEqual(upper, math.log(0.98 / 0.1))


def three_in_a_window(stones):
    """Three stones of one colour in five cells of a line without the
    other colour's stones."""
    for (x, y), colour in stones.items():
        for dx, dy in board.DIRECTIONS:
            for start in range(-4, 1):
                owners = [stones.get((x + (start + i) * dx, y + (start + i) * dy))
                          for i in range(5)]
                if owners.count(colour) >= 3 and other_colour(colour) not in owners:
                    return True
    return False


def other_colour(colour):
    return board.SECOND if colour == board.FIRST else board.FIRST


class OpeningsTest(unittest.TestCase):
    FILES = [("openings_20.txt", 20), ("openings_15.txt", 15)]

    def test_shipped_files(self):
        for name, size in self.FILES:
            with self.subTest(name):
                path = os.path.join(TOOLS, "openings", name)
                openings = load_openings(path, size, board.FREESTYLE)
                self.assertGreaterEqual(len(openings), 200)
                keys = set()
                centre = size // 2
                for line, moves in openings:
                    self.assertTrue(2 <= len(moves) <= 4, line)
                    self.assertTrue(all(abs(x - centre) <= 3 and abs(y - centre) <= 3
                                        for x, y in moves), line)
                    stones = {m: board.FIRST if i % 2 == 0 else board.SECOND
                              for i, m in enumerate(moves)}
                    self.assertFalse(three_in_a_window(stones), line)
                    images = board.board_images(moves, size)
                    self.assertEqual(len(images), 8)
                    key = min(tuple(sorted(image)) for image in images)
                    self.assertNotIn(key, keys, "line %d repeats an opening" % line)
                    keys.add(key)

    def test_generator_writes_the_shipped_files(self):
        for name, _ in self.FILES:
            with self.subTest(name):
                path = os.path.join(TOOLS, "openings", name)
                with open(path) as f:
                    text = f.read()
                command = text.splitlines()[1].lstrip("# ").split()
                self.assertEqual(command[:2], ["python3", "tools/make_openings.py"])
                made = subprocess.run([sys.executable, os.path.join(REPO, command[1])]
                                      + command[2:], capture_output=True, text=True, check=True)
                self.assertEqual(made.stdout, text)

    def test_faulty_lines(self):
        cases = [
            ("10,10 20,3", "off the"),
            ("10,10 10,10", "taken twice"),
            ("10,10 11;11", "not a move"),
            ("0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0", "already wins"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for text, message in cases:
                with self.subTest(text):
                    path = os.path.join(folder, "openings.txt")
                    with open(path, "w") as f:
                        f.write("# a comment\n\n9,9 10,10  # another\n%s\n" % text)
                    with self.assertRaises(OpeningError) as caught:
                        load_openings(path, 20, board.FREESTYLE)
                    self.assertIn("line 4", str(caught.exception))
                    self.assertIn(message, str(caught.exception))


class GamesTest(unittest.TestCase):
    """Whole matches of the real tool against fake brains."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def test_a_match_and_its_protocol(self):
        log, log2 = self.path("record1"), self.path("record2")
        pgn = self.path("games.txt")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--record", log), fake("--moves", SPACED, "--record", log2),
            "--openings", "empty", "--tc1", "3000/0", "--tc2", "1500/60000", "--pgn", pgn,
            "--name1", "row", "--name2", "spaced")
        self.assertEqual(code, 0, out)
        self.assertEqual((summary["wins"], summary["losses"], summary["draws"]), (2, 0, 0))
        self.assertEqual(summary["reasons"]["losses"]["spaced"], {"five": 2})
        self.assertEqual(summary["elo"]["elo"], "inf")
        self.assertEqual(summary["elo"]["model"], "pentanomial")
        games = summary["game_list"]
        self.assertEqual([(g["first"], g["five"]) for g in games],
                         [("row", ROW_FIVE), ("spaced", ROW_FIVE)])
        self.assertEqual(len(games[0]["moves"].split()), 9)
        self.assertEqual(len(games[1]["moves"].split()), 10)
        first, second = sessions(log)
        setup = ["START 20", "INFO timeout_turn 3000", "INFO timeout_match 0",
                 "INFO max_memory 367001600", "INFO game_type 1", "INFO rule 0"]
        self.assertEqual(first[:9], setup + ["INFO time_left 2147483647", "BEGIN",
                                             "INFO time_left 2147483647"])
        self.assertEqual(first[9], "TURN 0,10")
        self.assertEqual(first[-1], "END")
        # As second player its first request is BOARD with the opponent's stone.
        self.assertEqual(second[:10], setup + ["INFO time_left 2147483647", "BOARD", "0,10,2",
                                               "DONE"])
        # Engine2's own limits; its match clock starts full.
        other = sessions(log2)[0]
        self.assertEqual(other[1:3], ["INFO timeout_turn 1500", "INFO timeout_match 60000"])
        self.assertIn("INFO time_left 60000", other)
        with open(pgn) as f:
            text = f.read()
        self.assertIn('[Result "1-0"]', text)
        self.assertIn('[Result "0-1"]', text)
        self.assertIn('[Five "0,0 1,0 2,0 3,0 4,0"]', text)
        self.assertIn("Score of row vs spaced: 2 - 0 - 0", out)

    def test_board_for_the_first_move_after_an_opening(self):
        openings = self.path("openings.txt")
        with open(openings, "w") as f:
            f.write("9,9 10,10 9,10  # the second player is to move\n")
        log1, log2 = self.path("record1"), self.path("record2")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--record", log1),
            fake("--moves", SPACED, "--record", log2), "--openings", openings, "--games", "1")
        self.assertEqual(code, 0, out)
        # Engine1 moves first in the pair's first game and owns 9,9 and 9,10;
        # engine2, to move, sees them as the opponent's.
        (one,), (two,) = sessions(log1), sessions(log2)
        self.assertEqual(two[7:12], ["BOARD", "9,9,2", "10,10,1", "9,10,2", "DONE"])
        self.assertEqual(one[7:13], ["BOARD", "9,9,1", "10,10,2", "9,10,1", "0,10,2", "DONE"])
        self.assertEqual(summary["game_list"][0]["moves"].split()[0], "0,10")

    def test_faults_lose_with_their_reason(self):
        short = ["--openings", "empty", "--games", "1"]
        cases = [
            # name, engine1's fake options, tool options, reason engine1 loses by
            ("taken cell", ["--taken-at", "2"], [], "illegal move"),
            ("off the board", ["--offboard-at", "1"], [], "illegal move"),
            ("crash", ["--crash-at", "2"], [], "crash"),
            ("garbage", ["--garbage-at", "1"], [], "malformed reply"),
            ("refused board", ["--refuse"], [], "refused board"),
            ("turn limit", ["--sleep-ms", "3000"], ["--tc", "200/0"], "time-out"),
            ("match limit", ["--sleep-ms", "150"],
             ["--tc", "2000/500", "--tolerance", "0"], "match time"),
            ("memory", ["--allocate-mb", "64"],
             ["--max-memory", "16000000", "--enforce-memory"], "memory"),
        ]

        def play(case):
            name, brain, options, _ = case
            record = self.path("record-" + name.replace(" ", "-"))
            return run_match(fake("--moves", ROW_FIVE, "--record", record, *brain),
                             fake("--moves", SPACED), *(short + options)) + (record,)

        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(play, cases))
        for (name, _, _, reason), (summary, out, err, code, record) in zip(cases, results):
            with self.subTest(name):
                self.assertEqual(code, 0, out + err)
                self.assertEqual(summary["losses"], 1, out)
                losses = summary["reasons"]["losses"]
                self.assertEqual(losses[list(losses)[0]], {reason: 1})
                if name == "match limit":
                    left = [int(line.split()[2]) for _, line in recorded(record)
                            if line.startswith("INFO time_left")]
                    self.assertEqual(left[0], 500)
                    self.assertEqual(left, sorted(left, reverse=True))
                    self.assertLess(left[-1], 500 - 150)
                if name == "memory":
                    peak = summary["memory_peak"][0]
                    self.assertGreater(peak["bytes"], 64 * 2 ** 20)
                    self.assertTrue(peak["over_limit"])
                if name == "turn limit":
                    self.assertIn("no reply to BEGIN within 1200 ms", summary["game_list"][0]
                                  ["detail"])

    def test_late_within_tolerance_and_chatter(self):
        # Twice the turn limit, inside the tolerance: the game goes on (to
        # the move limit after one stone each).
        messages = self.path("messages.txt")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--sleep-ms", "400", "--messages", "2"),
            fake("--moves", SPACED), "--openings", "empty", "--games", "1", "--tc", "200/0",
            "--draw-after", "2", "--log-messages", messages, "--name1", "slow")
        self.assertEqual(code, 0, out)
        self.assertEqual(summary["reasons"]["draws"], {"move limit": 1})
        self.assertGreaterEqual(summary["longest_reply"][0]["fraction"], 2.0)
        with open(messages) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines, ["game 1 slow: MESSAGE depth 1 eval 0"] * 2
                         + ["game 1 slow: DEBUG thinking done"])

    def test_complaints_before_a_move_are_logged_and_skipped(self):
        # ERROR and UNKNOWN lines in answer to INFO time_left, then the move
        # (as some brains write them): the game goes on to its five.
        messages = self.path("messages.txt")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--complain-at", "2"), fake("--moves", SPACED),
            "--openings", "empty", "--games", "1", "--log-messages", messages,
            "--name1", "grumbler", "--name2", "spaced")
        self.assertEqual(code, 0, out)
        self.assertEqual((summary["wins"], summary["losses"]), (1, 0))
        self.assertEqual(summary["reasons"]["losses"]["spaced"], {"five": 1})
        with open(messages) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines, ["game 1 grumbler: ERROR Unknown command: INFO time_left",
                                 "game 1 grumbler: UNKNOWN INFO"])

    def test_draws(self):
        # A 5 x 5 board filled without a five:
        #   X O X O X
        #   X O X O X
        #   O X O X O
        #   X O X O X
        #   O X O X O
        grid = ["XOXOX", "XOXOX", "OXOXO", "XOXOX", "OXOXO"]
        cells = {c: " ".join("%d,%d" % (x, y) for y, row in enumerate(grid)
                             for x, v in enumerate(row) if v == c) for c in "XO"}
        cases = [
            ("full board", [fake("--moves", cells["X"]), fake("--moves", cells["O"]),
                            "--board", "5"], 25),
            ("move limit", [fake("--moves", ROW_FIVE), fake("--moves", SPACED),
                            "--draw-after", "6"], 6),
        ]
        for reason, (one, two, *options), stones in cases:
            with self.subTest(reason):
                summary, out, _, code = run_match(one, two, "--openings", "empty", "--games",
                                                  "1", *options)
                self.assertEqual(code, 0, out)
                self.assertEqual(summary["draws"], 1)
                self.assertEqual(summary["reasons"]["draws"], {reason: 1})
                self.assertEqual(len(summary["game_list"][0]["moves"].split()), stones)

    def test_rule_decides_the_overline(self):
        # The first player's sixth stone closes 0,0 .. 5,0; then it builds a
        # five in the row below. Caro's six wins, as in freestyle.
        moves = "0,0 1,0 2,0 4,0 5,0 3,0 0,2 1,2 2,2 3,2 4,2"
        cases = [(0, "0,0 1,0 2,0 3,0 4,0 5,0"), (1, "0,2 1,2 2,2 3,2 4,2"),
                 (8, "0,0 1,0 2,0 3,0 4,0 5,0")]
        for rule, five in cases:
            with self.subTest(rule=rule):
                summary, out, _, code = run_match(
                    fake("--moves", moves), fake("--moves", SPACED), "--openings", "empty",
                    "--games", "1", "--rule", str(rule))
                self.assertEqual(code, 0, out)
                self.assertEqual(summary["game_list"][0]["five"], five)

    def test_renju_forbidden_move_loses(self):
        # The first player's sixth stone, 3,0, would make an overline: under
        # renju it loses there; white's stones elsewhere decide nothing.
        moves = "0,0 1,0 2,0 4,0 5,0 3,0 0,2 1,2 2,2 3,2 4,2"
        summary, out, _, code = run_match(
            fake("--moves", moves), fake("--moves", SPACED), "--openings", "empty",
            "--games", "1", "--rule", "4")
        self.assertEqual(code, 0, out)
        game = summary["game_list"][0]
        self.assertEqual(game["reason"], "forbidden move")
        self.assertIn("3,0 is forbidden: overline", game["detail"])

    def test_brain_that_ignores_end_is_killed(self):
        log = self.path("record2")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE), fake("--moves", SPACED, "--ignore-end", "--record", log),
            "--openings", "empty", "--games", "1")
        self.assertEqual(code, 0, out)
        self.assertEqual(summary["killed_after_end"], [0, 1])
        pid = recorded(log)[0][0]
        try:
            os.kill(pid, 0)
            os.kill(pid, 9)
            self.fail("the brain that ignored END still runs")
        except ProcessLookupError:
            pass

    def test_reuse_keeps_one_process(self):
        log = self.path("record1")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--record", log), fake("--moves", SPACED), "--openings",
            "empty", "--games", "4", "--reuse")
        self.assertEqual(code, 0, out)
        self.assertEqual(summary["wins"], 4)
        (only,) = sessions(log)
        self.assertEqual(only.count("START 20"), 4)
        self.assertEqual(only.count("END"), 1)

    def test_reuse_starts_a_faulty_brain_anew(self):
        log = self.path("record1")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--crash-at", "2", "--record", log),
            fake("--moves", SPACED), "--openings", "empty", "--games", "2", "--reuse")
        self.assertEqual(code, 0, out)
        self.assertEqual(list(summary["reasons"]["losses"].values())[0], {"crash": 2})
        self.assertEqual([lines.count("START 20") for lines in sessions(log)], [1, 1])

    def test_parallel_games_keep_their_pairs(self):
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--sleep-ms", "20"), fake("--moves", SPACED),
            "--games", "8", "--concurrency", "4", "--name1", "row", "--name2", "spaced")
        self.assertEqual(code, 0, out)
        games = summary["game_list"]
        self.assertEqual([g["number"] for g in games], list(range(1, 9)))
        self.assertEqual([g["first"] for g in games], ["row", "spaced"] * 4)
        self.assertEqual([g["pair"] for g in games], [1, 1, 2, 2, 3, 3, 4, 4])
        for a, b in zip(games[::2], games[1::2]):
            self.assertEqual(a["opening"], b["opening"])
        self.assertEqual(summary["wins"], 8)
        self.assertEqual(summary["pentanomial"]["counts"], [0, 0, 0, 0, 4])
        self.assertEqual(len(out.splitlines()[1:9]), 8)

    def test_sprt_stop_ends_on_a_whole_pair(self):
        # Engine1 wins every game except those of the one opening with a
        # stone at 15,15, where it answers garbage.
        openings = self.path("openings.txt")
        with open(openings, "w") as f:
            f.write("10,10 11,11\n10,10 11,10\n10,10 12,10\n10,10 10,12\n9,9 12,12\n"
                    "15,15 16,16\n")
        summary, out, _, code = run_match(
            fake("--moves", ROW_FIVE, "--fail-on-stone", "15,15"), fake("--moves", SPACED),
            "--openings", openings, "--games", "400", "--concurrency", "4", "--sprt", "0,200",
            "--sprt-stop")
        self.assertEqual(code, 0, out)
        self.assertEqual(summary["sprt"]["verdict"], "H1")
        self.assertGreater(summary["sprt"]["llr"], summary["sprt"]["upper"])
        self.assertLess(summary["games"], 100)
        # The games in play when the verdict came were cut short and left out;
        # a pair whose second game was among them is left unpaired.
        self.assertLessEqual(summary["unpaired_games"], 4)
        self.assertEqual(summary["games"], summary["wins"] + summary["losses"])
        counts = summary["pentanomial"]["counts"]
        self.assertEqual(counts[1:4], [0, 0, 0])
        self.assertGreater(counts[0], 0)
        self.assertIn("SPRT: H1 accepted", summary["match"]["stop_note"])

    def test_bad_settings_are_refused(self):
        cases = [
            (["--rule", "2"], "continuous"),
            (["--board", "4"], "--board"),
            (["--tc", "0/1000"], "turn limit"),
            (["--sprt", "10,0"], "elo0"),
            (["--sprt-stop"], "--sprt"),
        ]
        for options, message in cases:
            with self.subTest(options):
                summary, _, err, code = run_match(fake(), fake(), *options)
                self.assertEqual(code, 2)
                self.assertIn(message, err)
                self.assertIsNone(summary)
        _, _, err, code = run_match("/nonexistent/pbrain-none", fake())
        self.assertEqual(code, 2)
        self.assertIn("not an executable", err)


if __name__ == "__main__":
    unittest.main()
