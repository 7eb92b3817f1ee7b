"""The message tool's figures from a small log: one report a move for Plus,
one an iteration for the partner, moves the root decided alone left out, and
the wins a side reported in a game it then lost."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools"))

import message_stats  # noqa: E402

# Game 1: Plus first (Black) from a two-stone opening, so Plus's moves are the
# game's moves 0, 2, 4; it reports an open value, a capped win and a proven
# win, and loses. Game 2: the partner first; Plus's one report is a five the
# root made alone (2 nodes). The partner's moves: game 1 two iterations then
# a new move (its time falls), game 2 one line.
LOG = """\
game 1 plus: MESSAGE depth 10-20 ev 120 n 800000 n/s 1000000 tm 800 pv 7,7
game 1 rapfi: MESSAGE Speed 900K | Depth 12-20 | Eval 30 | Node 450K | Time 500ms
game 1 rapfi: MESSAGE Speed 1000K | Depth 14-24 | Eval 40 | Node 900K | Time 900ms
game 1 plus: MESSAGE depth 12-24 ev 29343 n 600000 n/s 1200000 tm 500 pv 8,8
game 1 rapfi: MESSAGE Speed 800K | Depth 16-30 | Eval +M9 | Node 80K | Time 100ms
game 1 plus: MESSAGE depth 2-4 ev win in 7 n 20000 n/s 2000000 tm 10 pv 9,9
game 2 plus: MESSAGE depth 0-0 ev win in 1 n 2 n/s 2 tm 0 pv 5,5
game 2 rapfi: MESSAGE Speed 1100K | Depth 18-28 | Eval -M4 | Node 1100K | Time 1000ms
"""

GAMES = [
    {"number": 1, "first": "plus", "winner": "rapfi", "opening": "7,7 8,7",
     "moves": "7,8 8,8 8,9 9,9 9,10 10,10"},
    {"number": 2, "first": "rapfi", "winner": "plus", "opening": "7,7 8,7",
     "moves": "5,5 6,6"},
]


class Figures(unittest.TestCase):
    def setUp(self):
        self.moves = message_stats.read_moves(LOG.splitlines())

    def test_reports_by_kind(self):
        table = message_stats.summarize(self.moves, 1000)
        cases = [
            # engine, kind, moves, depth, selective, nodes/s, share
            ("plus", "open", 2, 11.0, 22.0, 1100000, 0.65),  # 29343 is a number
            ("plus", "win", 1, 2.0, 4.0, 2000000, 0.01),  # the 2-node five left out
            ("plus", "all", 3, 8.0, 16.0, 1400000, 1310 / 3 / 1000),
            ("rapfi", "open", 1, 14.0, 24.0, 1000000, 0.9),  # the last iteration
            ("rapfi", "win", 1, 16.0, 30.0, 800000, 0.1),
            ("rapfi", "loss", 1, 18.0, 28.0, 1100000, 1.0),
        ]
        for engine, kind, n, depth, sel, nps, share in cases:
            with self.subTest(engine=engine, kind=kind):
                got = table[(engine, kind)]
                self.assertEqual(got[0], n)
                self.assertAlmostEqual(got[1], depth)
                self.assertAlmostEqual(got[2], sel)
                self.assertAlmostEqual(got[3], nps)
                self.assertAlmostEqual(got[4], share)
        self.assertNotIn(("plus", "loss"), table)

    def test_partner_counts(self):
        self.assertEqual(message_stats.count("1424K"), 1424000)
        self.assertEqual(message_stats.count("2.5M"), 2500000)
        self.assertEqual(message_stats.count("987"), 987)

    def test_reported_wins_of_lost_games(self):
        # Plus's second move (game move 2) first reported the capped win;
        # game 2 it won, so its "win in 1" is no claim that failed.
        self.assertEqual(message_stats.reported_wins(self.moves, GAMES, "plus"),
                         [(1, 2, "29343")])
        # The partner reported a win in game 1, which it won, and a loss in
        # game 2, which it lost.
        self.assertEqual(message_stats.reported_wins(self.moves, GAMES, "rapfi"), [])


if __name__ == "__main__":
    unittest.main()
