// The VCF solver and the search under each rule: a double four whose second
// four only leads to six (standard) or to a five shut at both ends (caro)
// wins nothing; renju's Black never wins through a forbidden point, while
// White wins by a four whose block is Black's forbidden point, and may block
// on such a point; the search finds that and never plays a forbidden point
// for Black.
#include <algorithm>

#include <gtest/gtest.h>

#include "plus/movegen.h"
#include "plus/renju.h"
#include "plus/search.h"
#include "plus/threats.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

int VcfPlies(Board board, Square* first = nullptr) {
    VcfTable table;
    SearchBudget budget;
    budget.plan.timed = false;
    const VcfResult result = SearchVcf(board, table, budget, 20);
    if (first != nullptr)
        *first = result.lineLength > 0 ? result.line[0] : NoSquare;
    return result.plies;
}

// The engine's search of the board to a small depth, on no clock.
SearchReport SearchBoard(const Board& board) {
    engine.board = board;
    ResizeTable(engine.tt, 1 << 20);
    SearchLimits limits;
    limits.maxDepth = 4;
    limits.plan.timed = false;
    return Think(engine, limits);
}

std::vector<std::string> Swapped(const std::vector<std::string_view>& rows) {
    std::vector<std::string> out(rows.begin(), rows.end());
    for (std::string& row : out)
        for (char& ch : row)
            ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
    return out;
}

// 6,4 makes the row's four and the column's X X * X . X, whose five cell
// 6,6 would make six.
const std::vector<std::string_view> SixOnlyRows = {
    "......O........", // y 1
    "......X........", // y 2
    "......X........", // y 3
    "..OXXX.........", // y 4
    "......X........", // y 5
    "...............", // y 6
    "......X........", // y 7
};

// 6,4 makes the row's four and the column's O X X X * . O, whose five White
// shuts at both ends.
const std::vector<std::string_view> ShutFiveRows = {
    "......O........", // y 0
    "......X........", // y 1
    "......X........", // y 2
    "......X........", // y 3
    "..OXXX.........", // y 4
    "...............", // y 5
    "......O........", // y 6
};

// 6,4 is a plain double four.
const std::vector<std::string_view> DoubleFourRows = {
    "..OXXX.", // y 4
    "......X", // y 5
    "......X", // y 6
    "......X", // y 7
    "......O", // y 8
};

// 7,7 is Black's double-three point; White's 11,11 makes a four whose only
// five cell is 7,7 (Black holds 12,12 and 6,6).
const std::vector<std::string_view> ForbiddenBlockRows = {
    ".......X.......", // y 5
    "......XX.......", // y 6
    ".....XX........", // y 7
    "........O......", // y 8
    ".........O.....", // y 9
    "..........O....", // y 10
    "...............", // y 11
    "............X..", // y 12
};

TEST(PlusRulesVcf, FoursFollowTheRule) {
    FreshStart();
    const struct {
        const char* name;
        const std::vector<std::string_view>& rows;
        int y0;
        Rule rule;
        int plies;
    } cases[] = {
        {"six-only four, freestyle", SixOnlyRows, 1, Rule::Freestyle, 3},
        {"six-only four, standard", SixOnlyRows, 1, Rule::Standard, 0},
        {"six-only four, renju", SixOnlyRows, 1, Rule::Renju, 0},
        {"shut five, standard", ShutFiveRows, 0, Rule::Standard, 3},
        {"shut five, caro", ShutFiveRows, 0, Rule::Caro, 0},
        {"double four, standard", DoubleFourRows, 4, Rule::Standard, 3},
        {"double four, renju", DoubleFourRows, 4, Rule::Renju, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RuleTables& tables = TablesFor(c.rule);
        Square first = NoSquare;
        EXPECT_EQ(VcfPlies(DrawBoard(tables, 15, c.rows, Black, 0, c.y0), &first), c.plies);
        if (c.plies > 0) {
            EXPECT_EQ(first, MakeSquare(6, 4)) << SquareName(first);
        }
    }
    // White's double four is no forbidden move.
    const RuleTables& tables = TablesFor(Rule::Renju);
    const std::vector<std::string> white = Swapped(DoubleFourRows);
    const std::vector<std::string_view> rows(white.begin(), white.end());
    EXPECT_EQ(VcfPlies(DrawBoard(tables, 15, rows, White, 0, 4)), 3);
}

TEST(PlusRulesVcf, WhiteWinsByAForbiddenBlock) {
    FreshStart();
    const RuleTables& tables = TablesFor(Rule::Renju);
    const Board board = DrawBoard(tables, 15, ForbiddenBlockRows, White, 0, 5);
    ASSERT_EQ(ForbiddenReason(board, MakeSquare(7, 7)), Forbidden::DoubleThree);
    Square first = NoSquare;
    EXPECT_EQ(VcfPlies(board, &first), 3);
    EXPECT_EQ(first, MakeSquare(11, 11)) << SquareName(first);

    // The search sees it too, and Black, to move after the four, is lost.
    const SearchReport report = SearchBoard(board);
    EXPECT_EQ(report.best, MakeSquare(11, 11)) << SquareName(report.best);
    EXPECT_EQ(report.value, WinIn(3));
    Board after = board;
    MakeMove(after, MakeSquare(11, 11));
    const SearchReport lost = SearchBoard(after);
    EXPECT_NE(lost.best, MakeSquare(7, 7));
    EXPECT_TRUE(MayPlay(after, Black, lost.best)) << SquareName(lost.best);

    // Without forbidden points the block holds.
    EXPECT_EQ(VcfPlies(DrawBoard(TablesFor(Rule::Standard), 15, ForbiddenBlockRows, White, 0, 5)),
              0);
}

// White to move facing Black's flex-four cells: a double four and a double
// four in one line (X.X*X.X), both forbidden, are no threat to defend, so
// White's moves are not narrowed to the defences; a straight four is.
TEST(PlusRulesVcf, ForbiddenFlexFoursAreNoThreat) {
    FreshStart();
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        Rule rule;
        MoveSet expected;
    } cases[] = {
        {"double four, renju", DoubleFourRows, Rule::Renju, MoveSet::All},
        {"double four, standard", DoubleFourRows, Rule::Standard, MoveSet::Defend},
        {"one-line double four, renju", {"..X.X.X.X..", "...O...O..."}, Rule::Renju, MoveSet::All},
        {"one-line double four, standard",
         {"..X.X.X.X..", "...O...O..."},
         Rule::Standard,
         MoveSet::Defend},
        {"straight three, renju", {"...XXX.....", ".O.....O..."}, Rule::Renju, MoveSet::Defend},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RuleTables& tables = TablesFor(c.rule);
        const Board board = DrawBoard(tables, 15, c.rows, White, 0, 4);
        ScoredMove moves[MaxMoves];
        MoveSet set = MoveSet::All;
        GenerateMoves(board, moves, &set);
        EXPECT_EQ(static_cast<int>(set), static_cast<int>(c.expected));
    }
}

// White to move against Black's split three X.XX, whose left end is Black's
// double four (the anti-diagonal's three shut by White): Black may not play
// there, but White may, and after its stone there the three makes only a
// plain four.
// So the defences hold that end, and Black's threes and fours that count on
// White never taking it win nothing (a game's position, Black to move, where
// the threat search once found a "win" by the split three).
TEST(PlusRulesVcf, WhiteBlocksOnBlacksForbiddenPoint) {
    FreshStart();
    const RuleTables& tables = TablesFor(Rule::Renju);
    const std::vector<std::string_view> rows = {
        ".........O.....", // y 4
        "........X......", // y 5
        ".......X.......", // y 6
        "......X........", // y 7
        "...............", // y 8
        ".....X.XX......", // y 9
        "..O.........O..", // y 10
    };
    const Board board = DrawBoard(tables, 15, rows, White, 0, 4);
    const Square forbidden = MakeSquare(4, 9);
    ASSERT_EQ(ForbiddenReason(board, forbidden), Forbidden::DoubleFour);
    ScoredMove moves[MaxMoves];
    MoveSet set = MoveSet::All;
    const int count = GenerateMoves(board, moves, &set);
    EXPECT_EQ(static_cast<int>(set), static_cast<int>(MoveSet::Defend));
    std::vector<Square> defences;
    for (int i = 0; i < count; ++i)
        defences.push_back(moves[i].move);
    for (const Square s : {forbidden, MakeSquare(6, 9), MakeSquare(9, 9)})
        EXPECT_NE(std::find(defences.begin(), defences.end(), s), defences.end())
            << SquareName(s) << " is not among White's defences";

    // The game's position: Black's 5,9 makes the split three on row 9.
    const std::vector<std::string_view> gameRows = {
        ".........O.....", // y 4
        "....O...X..O...", // y 5
        ".....XOXX.XO...", // y 6
        "......XOOX.....", // y 7
        "......OXX.O....", // y 8
        ".......XX......", // y 9
        "......O..O.....", // y 10
    };
    Board game = DrawBoard(tables, 15, gameRows, Black, 0, 4);
    VcfTable table;
    ResetVcfTable(table);
    SearchBudget budget;
    budget.plan.timed = false;
    budget.maxNodes = 3000000;
    const VcfResult vct = SearchVct(game, table, budget, 10);
    ASSERT_FALSE(budget.aborted);
    EXPECT_EQ(vct.plies, 0) << "a win from " << SquareName(vct.line[0]);
}

// Black to move where its double three (7,7) and double four (6,4, below)
// would win at once in freestyle: under renju neither is played, with
// renju's line tables or with freestyle's (the rule-blind engine).
TEST(PlusRulesVcf, BlackNeverPlaysAForbiddenPoint) {
    FreshStart();
    const std::vector<std::string_view> rows = {
        ".......X.......", // y 5
        ".......X.......", // y 6
        ".....XX........", // y 7
        "...............", // y 8
        "..O..........O.", // y 9
    };
    for (Rule knowledge : {Rule::Renju, Rule::Freestyle}) {
        SCOPED_TRACE(knowledge == Rule::Renju ? "renju tables" : "freestyle tables");
        const RuleTables& tables = TablesFor(Rule::Renju, knowledge);
        for (const auto& [position, y0, forbidden] :
             {std::tuple{rows, 5, MakeSquare(7, 7)},
              std::tuple{DoubleFourRows, 4, MakeSquare(6, 4)}}) {
            const Board board = DrawBoard(tables, 15, position, Black, 0, y0);
            ASSERT_TRUE(IsForbidden(board, forbidden));
            EXPECT_EQ(VcfPlies(board), 0);
            const SearchReport report = SearchBoard(board);
            EXPECT_TRUE(MayPlay(board, Black, report.best)) << SquareName(report.best);
            // Black's moves of the line, every other one from the first;
            // White may well block there.
            for (size_t i = 0; i < report.pv.size(); i += 2)
                EXPECT_NE(report.pv[i], forbidden)
                    << "Black's line goes through the forbidden point";
        }
    }
}

} // namespace
} // namespace plus
