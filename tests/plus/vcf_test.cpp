// The VCF solver on positions drawn as text: the wins it must find (each
// line checked move by move as a proof), the positions where fours do not
// win, and the defence of the search against the other side's fours.
#include <gtest/gtest.h>

#include "plus/search.h"
#include "plus/threats.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

// A three-four ladder: the four at 9,10 also makes a three on the diagonal,
// and after the block at 9,9 the diagonal becomes a flex four. Five plies.
const std::vector<std::string_view> LadderRows = {
    "...............", // y 5
    ".....O.........", // y 6
    "...............", // y 7
    ".......X.......", // y 8
    "........X......", // y 9
    "...............", // y 10
    ".........X.....", // y 11
    ".........X.....", // y 12
    ".........X.....", // y 13
    ".........O.....", // y 14
};

// The same ladder with its first diagonal stone still to come, by a four
// on row 8 (blocked at 8,8): seven plies.
const std::vector<std::string_view> LongLadderRows = {
    "...............", // y 5
    ".....O.........", // y 6
    "...............", // y 7
    "...OXXX........", // y 8
    "........X......", // y 9
    "...............", // y 10
    ".........X.....", // y 11
    ".........X.....", // y 12
    ".........X.....", // y 13
    ".........O.....", // y 14
};

SearchBudget Unlimited() {
    SearchBudget budget;
    budget.plan.timed = false;
    return budget;
}

// Replays the line on a copy: every attacker move is a four (or the five or
// flex four that ends it), every defender move the one block.
void ExpectProof(const Board& start, const VcfResult& result) {
    ASSERT_GT(result.plies, 0);
    ASSERT_GT(result.lineLength, 0);
    Board b = start;
    const Color attacker = b.toMove;
    for (int i = 0; i < result.lineLength; ++i) {
        const Square m = result.line[i];
        ASSERT_TRUE(IsEmpty(b, m)) << "move " << i << " " << SquareName(m);
        if (i % 2 == 0) {
            const CellClass cls = ClassAt(b, attacker, m);
            ASSERT_GE(cls, ClassFour) << "attacker move " << i << " " << SquareName(m);
            if (i + 1 == result.lineLength) {
                ASSERT_TRUE(cls == ClassFive || cls == ClassFlexFour) << "the last move wins";
            }
        } else {
            Square fives[3];
            ASSERT_EQ(FindFiveCells(b, attacker, fives, 3), 1) << "one block at move " << i;
            ASSERT_EQ(fives[0], m) << "the defender blocks";
        }
        MakeMove(b, m);
    }
}

TEST(PlusVcf, WinsAreFoundAndProven) {
    FreshStart();
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        int plies;
        Square first;
    } cases[] = {
        {"ladder", LadderRows, 5, MakeSquare(9, 10)},
        {"long ladder", LongLadderRows, 7, MakeSquare(7, 8)},
        {"double four",
         {"..OXXX.", "......X", "......X", "......X", "......O"},
         3,
         MakeSquare(6, 4)},
        {"five", {"XXXX.", "OOO.."}, 1, MakeSquare(4, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = DrawBoard(15, c.rows, Black, 0, c.rows.size() > 8 ? 5 : 4);
        VcfTable table;
        SearchBudget budget = Unlimited();
        const VcfResult result = SearchVcf(board, table, budget, 20);
        EXPECT_EQ(result.plies, c.plies);
        EXPECT_EQ(result.line[0], c.first) << SquareName(result.line[0]);
        ExpectProof(board, result);
        // The board is as it was.
        EXPECT_EQ(board.hash, DrawBoard(15, c.rows, Black, 0, c.rows.size() > 8 ? 5 : 4).hash);
    }
}

TEST(PlusVcf, NoFalseWins) {
    FreshStart();
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        int fours;
    } cases[] = {
        // One four and nothing behind it.
        {"lone four",
         {".........X.....", ".........X.....", ".........X.....", ".........O....."},
         20},
        // The ladder, but White's four must be blocked first, and that block
        // is no four.
        {"blocked by a four", LadderRows, 20},
        // The long ladder with too few fours allowed.
        {"too short", LongLadderRows, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = DrawBoard(15, c.rows, Black, 0, 5);
        if (std::string_view(c.name) == "blocked by a four") {
            for (int x = 0; x < 4; ++x)
                PutStone(board, MakeSquare(x, 1), White);
            SetToMove(board, Black);
        }
        VcfTable table;
        SearchBudget budget = Unlimited();
        EXPECT_EQ(SearchVcf(board, table, budget, c.fours).plies, 0);
    }
}

TEST(PlusVcf, ShortestOfTwoWins) {
    FreshStart();
    // The long ladder at the left and the short one, moved, at the right.
    Board board = DrawBoard(20, LongLadderRows, Black, 0, 5);
    for (auto [x, y] : {std::pair{15, 4}, {16, 5}, {17, 7}, {17, 8}, {17, 9}})
        PutStone(board, MakeSquare(x, y), Black);
    for (auto [x, y] : {std::pair{13, 2}, {17, 10}, {0, 19}, {2, 19}, {4, 19}, {6, 19}})
        PutStone(board, MakeSquare(x, y), White);
    SetToMove(board, Black);
    VcfTable table;
    SearchBudget budget = Unlimited();
    const VcfResult result = SearchVcf(board, table, budget, 20);
    EXPECT_EQ(result.plies, 5);
    EXPECT_EQ(result.line[0], MakeSquare(17, 6)) << SquareName(result.line[0]);
    ExpectProof(board, result);
}

// White holds the ladder and Black is to move: the engine's move must leave
// White no win by fours, and it must see the win when the colours turn.
TEST(PlusVcf, SearchDefendsAndAttacks) {
    FreshStart();
    std::vector<std::string> swapped;
    for (std::string_view row : LadderRows) {
        std::string s(row);
        for (char& ch : s)
            ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
        swapped.push_back(s);
    }
    std::vector<std::string_view> rows(swapped.begin(), swapped.end());
    Board board = DrawBoard(15, rows, Black, 0, 5);
    PutStone(board, MakeSquare(2, 1), Black);
    PutStone(board, MakeSquare(13, 1), Black);
    PutStone(board, MakeSquare(1, 13), Black);
    SetToMove(board, Black);

    engine.board = board;
    ResizeTable(engine.tt, 1 << 20);
    SearchLimits limits;
    limits.maxDepth = 3;
    limits.plan.timed = false;
    const SearchReport report = Think(engine, limits);
    ASSERT_TRUE(IsEmpty(board, report.best));
    MakeMove(board, report.best);
    VcfTable table;
    SearchBudget budget = Unlimited();
    EXPECT_EQ(SearchVcf(board, table, budget, 20).plies, 0)
        << "White still wins after " << SquareName(report.best);

    engine.board = DrawBoard(15, LadderRows, Black, 0, 5);
    const SearchReport win = Think(engine, limits);
    EXPECT_EQ(win.best, MakeSquare(9, 10));
    EXPECT_EQ(win.value, WinIn(5));
}

} // namespace
} // namespace plus

namespace plus {
namespace {

// The double three that fours alone cannot win.
const std::vector<std::string_view> DoubleThreeRows = {
    ".....XX........", // y 5
    "...............", // y 6
    ".......X.......", // y 7
    ".......X.......", // y 8
};

TEST(PlusVct, WinsByThreesAndFours) {
    FreshStart();
    Board board = DrawBoard(15, DoubleThreeRows, Black, 0, 5);
    for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}, {14, 14}})
        PutStone(board, MakeSquare(x, y), White);
    SetToMove(board, Black);
    VcfTable table;
    SearchBudget budget = Unlimited();
    EXPECT_EQ(SearchVcf(board, table, budget, 20).plies, 0);
    const VcfResult result = SearchVct(board, table, budget, 3);
    EXPECT_EQ(result.plies, 5);
    EXPECT_EQ(result.line[0], MakeSquare(7, 5)) << SquareName(result.line[0]);
    // With White to move there is nothing to find for Black, and White has
    // no threats at all.
    SetToMove(board, White);
    EXPECT_EQ(SearchVct(board, table, budget, 3).plies, 0);
}

// The same double three, but White holds a win by fours: every three of
// Black's is answered by White's fours, so Black has no VCT.
TEST(PlusVct, CounterFoursRefuteThrees) {
    FreshStart();
    Board board = DrawBoard(20, DoubleThreeRows, Black, 0, 5);
    // The ladder of the VCF tests for White, at the right.
    for (auto [x, y] : {std::pair{13, 8}, {14, 9}, {15, 11}, {15, 12}, {15, 13}})
        PutStone(board, MakeSquare(x, y), White);
    for (auto [x, y] : {std::pair{11, 6}, {15, 14}})
        PutStone(board, MakeSquare(x, y), Black);
    SetToMove(board, White);
    VcfTable table;
    SearchBudget budget = Unlimited();
    ASSERT_GT(SearchVcf(board, table, budget, 20).plies, 0) << "White's ladder wins by fours";
    SetToMove(board, Black);
    EXPECT_EQ(SearchVct(board, table, budget, 3).plies, 0);
}

} // namespace
} // namespace plus
