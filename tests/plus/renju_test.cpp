// Renju's forbidden points on positions drawn as text ('*' the cell judged,
// Black to play it): double threes, double fours in two lines and in one,
// overlines, the five that is never forbidden, the threes that are none (shut,
// or whose straight-four cell is itself forbidden), and the quick look at
// the line patterns against the full judgement on random boards.
#include <gtest/gtest.h>

#include <random>

#include "plus/renju.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

const char* ReasonName(Forbidden f) {
    switch (f) {
        case Forbidden::None: return "none";
        case Forbidden::Overline: return "overline";
        case Forbidden::DoubleFour: return "double four";
        case Forbidden::DoubleThree: return "double three";
    }
    return "?";
}

// The board of the rows (from y = 4) under renju with the '*' cell left
// empty and named.
Board MarkedBoard(std::vector<std::string> rows, Square& marked) {
    marked = NoSquare;
    for (size_t y = 0; y < rows.size(); ++y) {
        const size_t x = rows[y].find('*');
        if (x != std::string::npos) {
            marked = MakeSquare(static_cast<int>(x), static_cast<int>(y) + 4);
            rows[y][x] = '.';
        }
    }
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return DrawBoard(TablesFor(Rule::Renju), 15, views, Black, 0, 4);
}

struct ForbiddenCase {
    const char* name;
    std::vector<std::string> rows;
    Forbidden expected;
};

TEST(PlusRenju, ForbiddenPoints) {
    FreshStart();
    const ForbiddenCase cases[] = {
        {"double three",
         {"...........", ".......X...", ".......X...", "...........", ".....XX*..."},
         Forbidden::DoubleThree},
        {"four and three",
         {"...........", "......X....", "......X....", "...........", "...XXX*...."},
         Forbidden::None},
        {"double four",
         {"......X....", "......X....", "......X....", "...........", "..OXXX*...."},
         Forbidden::DoubleFour},
        {"double four in one line", {"...........", "..X.X*X.X.."}, Forbidden::DoubleFour},
        {"overline", {"...........", "..XX*XXX..."}, Forbidden::Overline},
        {"straight four", {"...XXX*...."}, Forbidden::None},
        // A move that makes five is never forbidden, whatever else it makes.
        {"five beside an overline",
         {"......X....", "......X....", "......X....", "......X....", "..XXXX*....", "......X....",
          "......X...."},
         Forbidden::None},
        {"five beside a double four",
         {"......X....", "......X....", "......X....", "...........", "..XXXX*....", ".......X...",
          "........X..", ".........X."},
         Forbidden::None},
        // The row's three is shut by White at one end: no straight four.
        {"a shut three and a three",
         {"...........", ".......X...", ".......X...", "...........", "....OXX*..."},
         Forbidden::None},
        // The row X.XX's straight four needs 5,7, where the column of five
        // stones makes an overline: that is no three, and the column's three
        // stands alone.
        {"a three whose four cell is forbidden",
         {"...........", ".....X.....", ".....X.....", "....X.X*...", ".....X.X...", ".....X.X...",
          ".....X....."},
         Forbidden::None},
        {"the same three with its four cell free",
         {"...........", "...........", "...........", "....X.X*...", ".......X...", ".......X..."},
         Forbidden::DoubleThree},
    };
    for (const ForbiddenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Square s = NoSquare;
        const Board board = MarkedBoard(c.rows, s);
        ASSERT_NE(s, NoSquare);
        EXPECT_STREQ(ReasonName(ForbiddenReason(board, s)), ReasonName(c.expected));
        EXPECT_EQ(IsForbidden(board, s), c.expected != Forbidden::None);
        // The rule binds Black alone.
        EXPECT_TRUE(MayPlay(board, White, s));
        EXPECT_EQ(MayPlay(board, Black, s), c.expected == Forbidden::None);
    }
}

// The list a GUI gets: every forbidden point of the board, and no other.
TEST(PlusRenju, ForbiddenPointsOfABoard) {
    FreshStart();
    Square unused = NoSquare;
    // The recursive case above with 7,7 open: 5,7 is an overline point, so
    // 7,7 is no double three; 7,6 and 6,9 are double threes. The match
    // tool's own judge finds these three points too.
    const Board board = MarkedBoard({"...........", ".....X.....", ".....X.....", "....X.X....",
                                     ".....X.X...", ".....X.X...", ".....X....."},
                                    unused);
    Square points[MaxMoves];
    const int n = ForbiddenPoints(board, points);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(SquareName(points[i]));
    EXPECT_EQ(names, (std::vector<std::string>{"7,6", "5,7", "6,9"}));
    // Outside renju the same stones have none, while the renju board keeps
    // its own.
    const Board standard = RecomputedBoard(board, TablesFor(Rule::Standard));
    EXPECT_FALSE(ForbiddenPointsApply(standard));
    EXPECT_TRUE(MayPlay(standard, Black, MakeSquare(5, 7)));
    EXPECT_FALSE(MayPlay(board, Black, MakeSquare(5, 7)));
}

// The quick look at Black's line patterns never passes over a forbidden
// point: on crowded random boards it agrees with the full judgement, under
// renju's line tables and under freestyle's (the rule-blind engine's).
TEST(PlusRenju, QuickLookAgreesWithTheJudgement) {
    FreshStart();
    std::mt19937 random(20240611);
    int forbidden = 0;
    for (Rule knowledge : {Rule::Renju, Rule::Freestyle}) {
        const RuleTables& tables = TablesFor(Rule::Renju, knowledge);
        for (int game = 0; game < 60; ++game) {
            Board board;
            ResetBoard(board, 15, tables);
            std::uniform_int_distribution<int> near(3, 11);
            const int stones = 20 + game % 30;
            for (int placed = 0; placed < stones;) {
                const Square s = MakeSquare(near(random), near(random));
                if (!IsEmpty(board, s))
                    continue;
                // Black a little more often, so that its shapes crowd.
                PutStone(board, s, random() % 5 < 3 ? Black : White);
                ++placed;
            }
            for (int i = 0; i < board.squareCount; ++i) {
                const Square s = board.squares[static_cast<size_t>(i)];
                if (!IsEmpty(board, s))
                    continue;
                const bool judged = ForbiddenReason(board, s) != Forbidden::None;
                forbidden += judged ? 1 : 0;
                ASSERT_EQ(IsForbidden(board, s), judged) << SquareName(s) << " game " << game;
            }
        }
    }
    EXPECT_GT(forbidden, 100) << "the boards hold too few forbidden points to tell";
}

} // namespace
} // namespace plus
