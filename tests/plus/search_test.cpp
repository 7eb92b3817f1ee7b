// The search: the forced replies, the shortest win and the longest defence,
// and the same answer every time at a fixed depth or node count.
#include <gtest/gtest.h>

#include "plus/search.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

SearchReport SearchTo(const Board& board, int depth, uint64_t nodes = 0) {
    engine.board = board;
    if (engine.tt.count == 0)
        ResizeTable(engine.tt, 1 << 20);
    ClearEngine(engine);
    SearchLimits limits;
    limits.maxDepth = depth;
    limits.maxNodes = nodes;
    limits.plan.timed = false;
    return Think(engine, limits);
}

// A quiet middle game: no side has a three to push.
const std::vector<std::string_view> MiddleGame = {
    "..........", "...XO.....", "...OX.....", "..XO.O....", "....XX....", "...O......",
};

TEST(PlusSearch, DecidedMoves) {
    FreshStart();
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        Square expected;
        Value value;
    } cases[] = {
        // Own five before blocking the other side's.
        {"five", {"OXXXX....", ".OOOO....", "........."}, MakeSquare(5, 0), WinIn(1)},
        // The other side's four is blocked.
        {"block", {"XOOOO....", "..X.X.X..", "........."}, MakeSquare(5, 0), 0},
        // A flex four: a win in three.
        {"flex four", {"O.XXX....", "..OO.O...", "........O"}, MakeSquare(5, 0), WinIn(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchReport r = SearchTo(DrawBoard(15, c.rows, Black, 3, 3), 4);
        EXPECT_EQ(r.best, MakeSquare(SquareX(c.expected) + 3, SquareY(c.expected) + 3))
            << SquareName(r.best);
        if (c.value != 0) {
            EXPECT_EQ(r.value, c.value);
        }
    }
}

// A double three with nothing of the other side's: the search proves the
// win by threes, which fours alone cannot reach; the other side to move
// takes the crossing and is not lost.
TEST(PlusSearch, WinsByThreesBeyondTheVcf) {
    FreshStart();
    const Board board = DrawBoard(15,
                                  {
                                      "O.............O",
                                      "...............",
                                      "...............",
                                      "...............",
                                      "...............",
                                      ".....XX........",
                                      "...............",
                                      ".......X.......",
                                      ".......X.......",
                                      "...............",
                                      "...............",
                                      "...............",
                                      "...............",
                                      "...............",
                                      "O.............O",
                                  },
                                  Black);
    Board copy = board;
    VcfTable table;
    SearchBudget budget;
    budget.plan.timed = false;
    EXPECT_EQ(SearchVcf(copy, table, budget, 20).plies, 0);
    const SearchReport win = SearchTo(board, 4);
    EXPECT_EQ(win.value, WinIn(5)) << SquareName(win.best);
    EXPECT_EQ(win.best, MakeSquare(7, 5));

    Board white = board;
    SetToMove(white, White);
    const SearchReport defence = SearchTo(white, 4);
    EXPECT_GT(defence.value, -ValueProven) << SquareName(defence.best);
}

// Two open threes of White's cannot both be stopped; a four of Black's own
// puts the loss off by two plies, and the search takes it: the longest
// defence, loss in 6 instead of 4.
TEST(PlusSearch, LongestDefenceWhenLost) {
    FreshStart();
    const Board board = DrawBoard(15,
                                  {
                                      "...............",
                                      ".........OXXX..",
                                      "...............",
                                      "...............",
                                      "...............",
                                      ".....OOO.......",
                                      "...............",
                                      "...............",
                                      "...............",
                                      ".....O.........",
                                      ".....O.........",
                                      ".....O.........",
                                  },
                                  Black);
    const SearchReport r = SearchTo(board, 8);
    EXPECT_EQ(r.value, LossIn(6)) << SquareName(r.best);
    EXPECT_TRUE(r.best == MakeSquare(13, 1) || r.best == MakeSquare(14, 1)) << SquareName(r.best);
}

// A middle game from a match: Black (to move) has many threats, and a
// search to depth 8 that searched only the first moves of White's quiet
// nodes took their losing for a forced win in 13 (7,10 first) and stopped.
// It was none: the opponent found defences, in the game and in our own
// deeper searches. A loss over a cut list of moves proves nothing, so the
// search finds Black better, but not won.
TEST(PlusSearch, NoWinProvenOverCutDefences) {
    FreshStart();
    const Board board = DrawBoard(20,
                                  {
                                      "...........",
                                      "...........",
                                      ".....O.....",
                                      "...........",
                                      "..OXXXXO...",
                                      "..XOOOXO...",
                                      "..OXXOXX...",
                                      "...XOOOXO..",
                                      ".......XO..",
                                      ".....X.....",
                                      "...........",
                                      "...........",
                                  },
                                  Black, 6, 4);
    for (const int depth : {8, 10}) {
        SCOPED_TRACE(depth);
        const SearchReport r = SearchTo(board, depth);
        EXPECT_FALSE(IsProven(r.value)) << r.value << " " << SquareName(r.best);
        EXPECT_GT(r.value, 0);
    }
}

// White to move is lost: Black's threes and fours come faster than any
// threat of White's. Below the root the nodes of White's that the cut by
// the evaluation might judge hold Black's threes to answer, so the loss is
// proven at depth 4 as at every depth after it; a cut that passed over the
// other side's threats took White's evaluation and proved nothing until
// depth 6, and then a longer defence than there is.
TEST(PlusSearch, ThreatsOfTheOtherSideKeepTheLoss) {
    FreshStart();
    const Board board = DrawBoard(20,
                                  {
                                      ".............",
                                      ".............",
                                      ".............",
                                      "......OO.....",
                                      "....O.X......",
                                      "...XOXX......",
                                      "....XOX......",
                                      "...X..XX.X...",
                                      "..O...O.X....",
                                      "......O..O...",
                                      ".......O.....",
                                  },
                                  White, 2, 3);
    for (int depth : {4, 5, 6}) {
        SCOPED_TRACE(depth);
        const SearchReport r = SearchTo(board, depth);
        EXPECT_EQ(r.value, LossIn(8)) << SquareName(r.best);
    }
}

TEST(PlusSearch, ReproducibleAtFixedDepthAndNodes) {
    FreshStart();
    const Board board = DrawBoard(20, MiddleGame, Black, 5, 5);
    const SearchReport a = SearchTo(board, 5);
    const SearchReport b = SearchTo(board, 5);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.pv, b.pv);
    EXPECT_EQ(a.depth, 5);

    // The node budget on a position that no side wins soon: the middle game
    // hides a win by threes, which a search of 30000 nodes may prove first.
    const Board square = DrawBoard(20, {"XO", "OX"}, Black, 10, 10);
    const SearchReport c = SearchTo(square, 0, 30000);
    const SearchReport d = SearchTo(square, 0, 30000);
    EXPECT_EQ(c.nodes, 30000u) << "the node budget ends the search exactly";
    EXPECT_EQ(c.best, d.best);
    EXPECT_EQ(c.value, d.value);
    EXPECT_EQ(c.pv, d.pv);
}

// The move reported is legal and its line is a sequence of legal moves.
TEST(PlusSearch, PrincipalVariationIsPlayable) {
    FreshStart();
    Board board = DrawBoard(20, MiddleGame, Black, 5, 5);
    const SearchReport r = SearchTo(board, 6);
    ASSERT_FALSE(r.pv.empty());
    EXPECT_EQ(r.pv[0], r.best);
    for (Square s : r.pv) {
        ASSERT_TRUE(IsEmpty(board, s)) << SquareName(s);
        MakeMove(board, s);
    }
}

} // namespace
} // namespace plus
