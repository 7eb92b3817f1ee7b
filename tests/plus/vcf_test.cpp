// The VCF solver on positions drawn as text: the wins it must find (each
// line checked move by move as a proof), the positions where fours do not
// win, and the defence of the search against the other side's fours.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "plus/movegen.h"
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

// No clock, and a node cap that only keeps a fault from running on.
SearchBudget Capped() {
    SearchBudget budget = Unlimited();
    budget.maxNodes = 3000000;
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
        Square otherFirst = NoSquare; // a second first move as short
    } cases[] = {
        {"ladder", LadderRows, 5, MakeSquare(9, 10)},
        // The row first, or the column's four at 9,10 (blocked at 9,9) and
        // then the row.
        {"long ladder", LongLadderRows, 7, MakeSquare(7, 8), MakeSquare(9, 10)},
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
        EXPECT_TRUE(result.line[0] == c.first || result.line[0] == c.otherFirst)
            << SquareName(result.line[0]);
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

// Positions from games against a strong engine on 20 x 20 freestyle, one a
// line: "vcf PLIES" (the shortest win by fours of the side to move) or
// "none" (fours do not win), then the moves from the empty board, Black
// first; "pass" at the end asks for the other side's fours. The crowded
// "none" positions hold many fours that combine without winning.
constexpr std::string_view ThreatPositions = R"(
vcf 9 11,9 10,11 11,11 11,12 12,10 10,12 13,11 10,8 9,10 11,10 12,9 12,12 13,12 10,13 10,10 9,14 15,13 14,12 8,15
vcf 9 8,11 9,11 11,10 12,11 9,12 10,11 8,12 10,13 8,13 8,14 10,12 7,12 11,12 12,12 11,11 11,9 12,10 13,9 7,11 6,10 10,10 9,10 9,9 8,10 7,10 pass
vcf 9 10,9 9,11 12,10 10,10 11,9 12,9 11,10 11,11 13,11 14,12 9,8 8,7 14,10 13,9 11,8 9,7 13,8 pass
vcf 9 10,9 9,11 12,10 10,10 11,9 12,9 11,10 11,11 13,11 14,12 9,8 8,7 14,10 13,9 11,8 9,7 13,8 7,7 12,8 10,8
vcf 11 10,10 12,9 9,12 11,8 9,11 10,7 13,10 11,9 9,9 9,10 11,11 12,12 8,11 8,5 9,6 12,11 12,10 13,9 10,9 10,13 11,10 14,10
vcf 15 8,11 9,11 11,10 12,11 7,12 9,10 9,12 10,12 7,10 10,13 7,9 7,11 8,9 9,9 4,9 6,9 5,12 9,8 9,7 8,13
vcf 9 10,10 11,11 9,12 10,9 10,12 11,12 11,10 9,10 10,11 8,13 11,8 10,13 13,8 12,9 12,8 10,8 11,9 13,7 14,9 11,7 12,7 15,10 14,6 15,8 12,6 11,6 14,5 14,7 13,6 15,4 13,5 12,4 8,12 9,11 13,4 15,6 15,7 9,14 7,12 6,12 12,11 11,5 13,3 13,2 14,3 11,4 11,3 12,3 10,5 11,14 11,13 10,14 8,14 10,15 14,4 14,2 pass
vcf 9 10,10 11,11 9,12 10,9 10,12 11,12 11,10 9,10 10,11 8,13 11,8 10,13 13,8 12,9 12,8 10,8 11,9 13,7 14,9 11,7 12,7 15,10 14,6 15,8 12,6 11,6 14,5 14,7 13,6 15,4 13,5 12,4 8,12 9,11 13,4 15,6 15,7 9,14 7,12 6,12 12,11 11,5 13,3 13,2 14,3 11,4 11,3 12,3 10,5 11,14 11,13 10,14 8,14 10,15 pass
vcf 11 10,10 11,11 9,12 10,9 10,12 11,12 11,10 9,10 10,11 8,13 11,8 10,13 13,8 12,9 12,8 10,8 11,9 13,7 14,9 11,7 12,7 15,10 14,6 15,8 12,6 11,6 14,5 pass
vcf 11 11,10 10,9 11,12 10,11 10,12 12,12 11,11 11,13 12,10 13,9 10,14 11,9 12,9 13,10 8,14 9,13 9,14 11,14 10,15 8,15 8,13 11,16 7,14 6,14 7,12 6,11 6,13 11,17 11,15 8,11 7,13 7,11 9,11 pass
vcf 11 10,9 9,11 12,10 10,10 11,9 12,9 11,10 11,11 13,11 14,12 9,8 8,7 14,10 13,9 11,8 9,7 13,8 7,7
vcf 9 10,10 11,11 9,12 10,9 10,12 11,12 11,10 9,10 10,11 8,13 11,8 10,13 13,8 12,9 12,8 10,8 11,9 13,7 14,9 11,7 12,7 15,10 14,6 15,8 12,6 11,6 14,5 14,7 13,6 15,4 13,5 12,4 8,12 9,11 13,4 15,6 15,7 9,14 7,12 6,12 12,11 11,5 13,3 13,2 14,3 11,4 11,3 12,3 10,5 11,14 11,13 10,14 8,14 10,15 14,4 14,2 15,3 16,2 17,9 16,8 16,3 17,3 12,2
vcf 13 10,10 12,9 9,12 11,8 9,11 10,7 13,10 11,9 9,9 9,10 11,11 12,12 8,11 8,5 9,6 12,11 12,10 13,9 10,9 10,13
vcf 17 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 11,7 13,9 12,6 10,8 12,7 12,5 13,7 14,7 9,7 10,7 9,5 9,6 pass
none 0 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 11,7 13,9 12,6 10,8 12,7 12,5 pass
none 0 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 11,7 13,9 12,6 10,8 pass
none 0 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 11,7 13,9 pass
none 0 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 pass
none 0 11,10 10,9 9,11 10,12 9,10 11,11 9,12 9,13 8,14 10,11 10,10 8,10 12,10 13,10 8,12 7,13 7,12 6,12 8,13 8,15 6,11 5,10 7,10 9,9 7,11 8,11 12,11 12,8 8,9 9,8 7,8 7,9 6,8 4,8 12,13 12,9 13,12 14,11 11,8 11,7 13,9 12,6 10,8 12,7 12,5 13,7 14,7 9,7 10,7 9,5 9,6 10,6 8,4 pass
none 0 9,11 10,10 12,11 11,10 9,10 9,9 10,12 11,11 12,12 11,12 11,13 12,14 11,8 10,9 13,11 14,10 12,9 12,10 13,10 10,7 10,8 13,9 10,13 10,15 8,8 9,8 9,13 8,13 8,9 8,10 7,8 14,8 15,7 6,7 8,7 14,11 14,9 9,14 11,16 11,15 8,6 8,5 7,5 9,7 9,6 6,9 7,6 6,11 7,12 6,8 6,10 6,6 6,5 7,7 13,13 12,13
none 0 9,11 10,10 12,11 11,10 9,10 9,9 10,12 11,11 12,12 11,12 11,13 12,14 11,8 10,9 13,11 14,10 12,9 12,10 13,10 10,7 10,8 13,9 10,13 10,15 8,8 9,8 9,13 8,13 8,9 8,10 7,8 14,8 15,7 6,7 8,7 14,11 14,9 9,14 11,16 11,15 8,6 8,5 7,5 9,7 9,6 6,9 7,6 6,11 7,12 6,8 6,10 6,6 6,5 7,7 13,13 12,13 11,14 pass
none 0 9,11 10,10 12,11 11,10 9,10 9,9 10,12 11,11 12,12 11,12 11,13 12,14 11,8 10,9 13,11 14,10 12,9 12,10 13,10 10,7 10,8 13,9 10,13 10,15 8,8 9,8 9,13 8,13 8,9 8,10 7,8 14,8 15,7 6,7 8,7 14,11 14,9 9,14 11,16 11,15 8,6 8,5 7,5 9,7 9,6 6,9 7,6 6,11 7,12 6,8 6,10 6,6 6,5 7,7
)";

struct GamePosition {
    int plies = 0;
    Board board;
};

std::vector<GamePosition> ReadThreatPositions(std::string_view text) {
    std::vector<GamePosition> positions;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string kind;
        GamePosition p;
        words >> kind >> p.plies;
        EXPECT_TRUE(kind == "vcf" || kind == "vct" || kind == "none") << line;
        ResetBoard(p.board, 20, TablesFor(Rule::Freestyle));
        for (std::string w; words >> w;) {
            int x = 0;
            int y = 0;
            if (w == "pass")
                MakeNullMove(p.board);
            else if (std::sscanf(w.c_str(), "%d,%d", &x, &y) == 2)
                MakeMove(p.board, MakeSquare(x, y));
            else
                ADD_FAILURE() << "bad move " << w;
        }
        positions.push_back(p);
    }
    return positions;
}

// Each position with a table of its own (its node count printed, the
// measure of the solver's cost), then all again through one table shared
// by every position and both modes: an entry one search leaves must not
// change another's answer.
TEST(PlusVcf, GamePositions) {
    FreshStart();
    const std::vector<GamePosition> positions = ReadThreatPositions(ThreatPositions);
    ASSERT_EQ(positions.size(), 22u);
    uint64_t total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i + 1));
        Board board = positions[i].board;
        VcfTable table;
        SearchBudget budget = Capped();
        const VcfResult result = SearchVcf(board, table, budget, 40);
        ASSERT_FALSE(budget.aborted);
        EXPECT_EQ(result.plies, positions[i].plies);
        if (positions[i].plies > 0)
            ExpectProof(board, result);
        EXPECT_EQ(board.hash, positions[i].board.hash);
        std::printf("position %2zu: %d plies, %llu nodes\n", i + 1, result.plies,
                    static_cast<unsigned long long>(budget.nodes));
        total += budget.nodes;
    }
    std::printf("all positions: %llu nodes\n", static_cast<unsigned long long>(total));

    VcfTable shared;
    for (const bool shortest : {false, true}) {
        for (size_t i = 0; i < positions.size(); ++i) {
            SCOPED_TRACE("shared table, position " + std::to_string(i + 1) +
                         (shortest ? ", shortest" : ", first found"));
            Board board = positions[i].board;
            SearchBudget budget = Capped();
            const VcfResult result = SearchVcf(board, shared, budget, 40, shortest);
            ASSERT_FALSE(budget.aborted);
            if (positions[i].plies == 0) {
                EXPECT_EQ(result.plies, 0);
                continue;
            }
            if (shortest)
                EXPECT_EQ(result.plies, positions[i].plies);
            else
                EXPECT_GE(result.plies, positions[i].plies);
            // A win taken from the table keeps its first four only.
            ASSERT_GT(result.lineLength, 0);
            EXPECT_GE(ClassAt(board, board.toMove, result.line[0]), ClassFour);
        }
    }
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

// Positions from the same games where fours alone do not win but threes and
// fours do, "vct PLIES" the length of the win found when it was written
// (the first found, not the shortest).
constexpr std::string_view VctPositions = R"(
vct 5 9,10 10,10 11,11 9,11 11,9 11,10 12,10 10,12 10,9 12,9 11,8 12,7 10,11 10,8 8,9 7,8 8,10 8,11 6,10 7,9 7,10 5,10 13,11 14,11 13,13 12,13 13,12 13,10 14,12 15,13 15,12 12,12 12,14 15,11 13,14 13,15 16,12 17,12 11,15 10,16 15,14 14,14 14,13 11,17
vct 5 9,10 9,12 11,9 11,10 10,9 8,11 9,9 8,9 9,7 9,8 12,9 13,9 12,10 10,8 pass
vct 7 8,9 10,9 12,11 11,8 9,10 10,11 10,8 12,9 11,9 11,10 13,8 13,10 10,7 12,10 10,10 14,8 14,10 9,8 12,8 13,7 8,12 9,11 8,10 8,7 7,6 8,11 7,11 14,11 15,12 9,12
vct 7 11,10 10,11 11,9 10,10 11,11 11,8 10,9 13,9 8,9 9,9 9,8 8,7 10,8 10,7 12,12 10,12 12,10 10,14
vct 9 8,9 10,9 12,11 10,11 10,10 11,8 8,8 11,10 8,7 8,10 7,7 11,11 8,6 8,5 11,9 9,12 12,9 8,11 9,10 11,14 9,9
vct 9 11,9 10,9 11,11 9,9 11,10 11,8 11,12 11,13 10,11 9,10 8,11 12,7 13,6 12,11 9,12 12,9 8,12 12,10
vct 11 11,9 10,11 11,11 11,12 9,10 9,12 10,10 11,10 12,9 10,9 9,8 8,12 12,12 9,9 12,8 13,7 10,8 8,13
vct 11 11,10 10,9 11,12 10,11 11,11 11,9 10,12 12,12 12,10 13,9 11,13 11,14 9,13 8,14 12,9 12,14 13,10 10,10 14,11 11,8 14,9 10,8
vct 23 10,11 12,9 8,11 12,10 10,13 12,11 12,12 9,12 10,12 10,14 11,13 11,11 10,9 10,10 pass
vct 23 10,11 12,9 8,11 12,10 10,13 12,11 12,12 9,12 10,12 10,14
vct 23 10,9 9,11 12,10 10,10 11,9 9,9 11,11 9,10 9,8 11,10 10,8 9,7 13,11 14,12 pass
)";

// The win is found, no longer than it was, its first move at least a three
// (or the block of the defender's four); and it is a win one move on: after
// it, every answer the defender has (the engine's own defences and
// counter-fours) still loses to threes and fours.
TEST(PlusVct, GamePositions) {
    FreshStart();
    const std::vector<GamePosition> positions = ReadThreatPositions(VctPositions);
    ASSERT_EQ(positions.size(), 11u);
    uint64_t total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i + 1));
        Board board = positions[i].board;
        const Color attacker = board.toMove;
        VcfTable table;
        SearchBudget budget = Capped();
        EXPECT_EQ(SearchVcf(board, table, budget, 40).plies, 0);
        ResetVcfTable(table);
        budget = Capped();
        const VcfResult result = SearchVct(board, table, budget, 10);
        ASSERT_FALSE(budget.aborted);
        std::printf("position %2zu: %d plies, %llu nodes\n", i + 1, result.plies,
                    static_cast<unsigned long long>(budget.nodes));
        total += budget.nodes;
        ASSERT_GT(result.plies, 0);
        EXPECT_LE(result.plies, positions[i].plies);
        ASSERT_TRUE(IsEmpty(board, result.line[0]));
        Square block = NoSquare;
        if (FindFiveCells(board, Opponent(attacker), &block, 1) > 0)
            EXPECT_EQ(result.line[0], block) << "the defender's four is blocked first";
        else
            EXPECT_GE(ClassAt(board, attacker, result.line[0]), ClassThree);
        MakeMove(board, result.line[0]);
        ScoredMove answers[MaxMoves];
        const int count = GenerateMoves(board, answers);
        for (int k = 0; k < count; ++k) {
            MakeMove(board, answers[k].move);
            SearchBudget after = Capped();
            EXPECT_GT(SearchVct(board, table, after, 10).plies, 0)
                << "the defence " << SquareName(answers[k].move) << " holds";
            UndoMove(board);
        }
        UndoMove(board);
        EXPECT_EQ(board.hash, positions[i].board.hash);
    }
    std::printf("all positions: %llu nodes\n", static_cast<unsigned long long>(total));
}

} // namespace
} // namespace plus
