"""The openings balancer against a brain whose values are known: it keeps
the openings valued within the margin, drops proven ones, gives the side to
move its own stones, and keeps the input's order."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools")
BRAIN = os.path.join(HERE, "fixtures", "valuing_brain.py")
sys.path.insert(0, TOOLS)

import balance_openings  # noqa: E402

# The fake brain's value for the side to move: 100 a stone of its own less
# 100 a stone of the other side; five stones are a proven win.
OPENINGS = """\
# a comment line
10,10 11,11 12,10 9,9
10,10 11,11 12,10
10,10 11,11 12,10 9,9 8,8
10,10 11,11
-
"""


class Balances(unittest.TestCase):
    def run_tool(self, *options):
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "openings.txt")
        with open(path, "w") as f:
            f.write(OPENINGS)
        engine = "%s %s" % (sys.executable, BRAIN)
        done = subprocess.run(
            [sys.executable, os.path.join(TOOLS, "balance_openings.py"), "--engine", engine,
             "--depth", "2", *options, path],
            capture_output=True, text=True, timeout=60, check=True)
        return done.stdout.splitlines()

    def test_keeps_the_even_openings_in_order_with_their_values(self):
        lines = self.run_tool("--margin", "50", "--concurrency", "2")
        header = [line for line in lines if line.startswith("#")]
        kept = [line for line in lines if not line.startswith("#")]
        # Even stone counts are worth 0 to the first player, who moves next;
        # three stones are worth -100 to the second player; five are proven.
        self.assertEqual(kept, ["10,10 11,11 12,10 9,9  # 0", "10,10 11,11  # 0", "-  # 0"])
        self.assertIn("3 of 5 openings", header[0])
        self.assertIn("(1 proven)", header[0])

    def test_a_wider_margin_takes_the_side_that_waits_ahead(self):
        kept = [line for line in self.run_tool("--margin", "100") if not line.startswith("#")]
        self.assertIn("10,10 11,11 12,10  # -100", kept)
        self.assertEqual(len(kept), 4)

    def test_the_side_to_move_owns_the_stones_of_its_colour(self):
        self.assertEqual(balance_openings.board_lines([(1, 1), (2, 2), (3, 3)]),
                         ["BOARD", "1,1,2", "2,2,1", "3,3,2", "DONE"])
        self.assertEqual(balance_openings.board_lines([(1, 1), (2, 2)]),
                         ["BOARD", "1,1,1", "2,2,2", "DONE"])


if __name__ == "__main__":
    unittest.main()
