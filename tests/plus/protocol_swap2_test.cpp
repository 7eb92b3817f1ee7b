// The swap2 decisions: every answer well-formed and legal at the three
// stages, on several board sizes; the clear cases decided the clear way; the
// opening laid is balanced by the engine's own judgement; and the protocol's
// SWAP2BOARD leaves the board ready for the game that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../common/regex_checks.h"
#include "plus/swap2.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

std::vector<Square> Cells(std::initializer_list<std::pair<int, int>> xy) {
    std::vector<Square> cells;
    for (auto [x, y] : xy)
        cells.push_back(MakeSquare(x, y));
    return cells;
}

void PrepareEngine() {
    FreshStart();
    ResizeTable(engine.tt, size_t{1} << 20);
}

// The stones an answer lays: on the board, distinct, not on a stone.
void ExpectLegal(int size, const std::vector<Square>& before, const Swap2Answer& answer) {
    std::vector<Square> all = before;
    for (Square s : answer.stones) {
        EXPECT_TRUE(OnBoard(engine.board, SquareX(s), SquareY(s))) << SquareName(s);
        EXPECT_LT(SquareX(s), size);
        EXPECT_EQ(std::count(all.begin(), all.end(), s), 0) << SquareName(s) << " is taken";
        all.push_back(s);
    }
    // The engine's board holds the stones and the answer's, the next side to move.
    EXPECT_EQ(engine.board.moveCount, static_cast<int>(all.size()));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(engine.board.cell[static_cast<size_t>(all[i])],
                  StoneCode(i % 2 == 0 ? Black : White));
    EXPECT_EQ(engine.board.toMove, all.size() % 2 == 0 ? Black : White);
}

// The value of the position for the side to move by a judging search.
Value Judged(int size, const std::vector<Square>& stones) {
    PrepareEngine();
    ResetBoard(engine.board, size);
    for (size_t i = 0; i < stones.size(); ++i)
        PutStone(engine.board, stones[i], i % 2 == 0 ? Black : White);
    SetToMove(engine.board, stones.size() % 2 == 0 ? Black : White);
    ClearEngine(engine);
    SearchLimits limits;
    limits.maxNodes = Swap2JudgeNodes;
    limits.plan.timed = false;
    return Think(engine, limits).value;
}

// No stone: three legal stones, Black, White, Black, after which White to
// move is within the balance margin by the engine's own judgement.
TEST(PlusSwap2, OpeningIsThreeLegalStonesThatComeOutEven) {
    for (int size : {15, 20, 7}) {
        SCOPED_TRACE(size);
        PrepareEngine();
        const Swap2Answer answer = DecideSwap2(engine, size, {});
        EXPECT_FALSE(answer.swap);
        ASSERT_EQ(answer.stones.size(), 3u);
        ExpectLegal(size, {}, answer);
        EXPECT_LE(std::abs(Judged(size, answer.stones)), Swap2BalancedMargin);
    }
}

// A short turn: the decision stops judging once its time is spent (on the
// scripted clock, moved by the searches' own readings) and still lays legal
// stones; judging every candidate would take some 3000 ms of this clock.
TEST(PlusSwap2, ShortTurnCutsTheJudgingShort) {
    constexpr int64_t BudgetMs = 100;
    for (const std::vector<Square>& stones :
         {std::vector<Square>{}, Cells({{7, 7}, {8, 8}, {6, 8}})}) {
        PrepareEngine();
        scripted.tickStep = 10;
        const uint32_t start = scripted.tick;
        const Swap2Answer answer = DecideSwap2(engine, 15, stones, BudgetMs);
        EXPECT_LT(scripted.tick - start, 3 * BudgetMs);
        EXPECT_TRUE(answer.swap || !answer.stones.empty());
        ExpectLegal(15, stones, answer);
    }
}

// Three stones: the second player takes Black when Black is ahead, takes
// White and plays when White is, and lays two stones when it is even.
TEST(PlusSwap2, ThreeStonesSwapPlayOrLayTwo) {
    PrepareEngine();
    const std::vector<Square> opening = DecideSwap2(engine, 15, {}).stones;
    const struct {
        const char* name;
        std::vector<Square> stones;
    } cases[] = {
        {"the engine's own even opening", opening},
        {"Black's two in the centre, White far off", Cells({{6, 7}, {0, 0}, {7, 7}})},
        {"White in the centre, Black in the corners", Cells({{0, 0}, {7, 7}, {14, 14}})},
        {"a diagonal", Cells({{7, 7}, {8, 8}, {9, 9}})},
        {"on the edge", Cells({{0, 7}, {1, 7}, {0, 9}})},
    };
    bool laidTwo = false;
    bool swapped = false;
    bool played = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value white = Judged(15, c.stones);
        PrepareEngine();
        const Swap2Answer answer = DecideSwap2(engine, 15, c.stones);
        ExpectLegal(15, c.stones, answer);
        if (white < -Swap2BalancedMargin) {
            EXPECT_TRUE(answer.swap) << white;
            EXPECT_TRUE(answer.stones.empty());
        } else if (white > Swap2BalancedMargin) {
            EXPECT_FALSE(answer.swap) << white;
            EXPECT_EQ(answer.stones.size(), 1u);
        } else {
            EXPECT_FALSE(answer.swap) << white;
            ASSERT_EQ(answer.stones.size(), 2u);
            // After White's fourth and Black's fifth stone White is to move
            // again, and the position is still near even.
            std::vector<Square> five = c.stones;
            five.insert(five.end(), answer.stones.begin(), answer.stones.end());
            EXPECT_LE(std::abs(Judged(15, five)), 2 * Swap2BalancedMargin);
        }
        swapped = swapped || answer.swap;
        played = played || answer.stones.size() == 1;
        laidTwo = laidTwo || answer.stones.size() == 2;
    }
    EXPECT_TRUE(swapped && played && laidTwo) << "every branch is taken by some case";
}

// Five stones: take White and play unless Black is ahead.
TEST(PlusSwap2, FiveStonesSwapOrPlay) {
    const struct {
        const char* name;
        std::vector<Square> stones;
    } cases[] = {
        {"Black's open three", Cells({{6, 7}, {0, 0}, {7, 7}, {14, 14}, {8, 7}})},
        {"White's two in the centre", Cells({{0, 0}, {7, 7}, {14, 0}, {8, 8}, {0, 14}})},
        {"close fight", Cells({{7, 7}, {8, 7}, {7, 9}, {8, 8}, {6, 8}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value white = Judged(15, c.stones);
        PrepareEngine();
        const Swap2Answer answer = DecideSwap2(engine, 15, c.stones);
        ExpectLegal(15, c.stones, answer);
        EXPECT_EQ(answer.swap, white < 0) << white;
        EXPECT_EQ(answer.stones.size(), answer.swap ? 0u : 1u);
    }
}

// The stones of a board drawn whole, in an order of play: Black's and
// White's each in reading order, taken in turn, Black first.
std::vector<Square> DrawnStones(const std::vector<std::string_view>& rows) {
    std::vector<Square> black;
    std::vector<Square> white;
    for (const DiagramCell& cell : DiagramCells(rows, 0, 0)) {
        if (cell.mark != DiagramMark::Empty)
            (cell.mark == DiagramMark::X ? black : white).push_back(MakeSquare(cell.x, cell.y));
    }
    EXPECT_TRUE(black.size() == white.size() + 1) << "Black lays one stone more";
    std::vector<Square> stones;
    for (size_t i = 0; i < black.size(); ++i) {
        stones.push_back(black[i]);
        if (i < white.size())
            stones.push_back(white[i]);
    }
    return stones;
}

// Boards whose decision is plain to a player: the side with the strong
// shape is taken, and where White is taken its stone goes beside its own
// (a sensible move, not merely a legal one). 'X' Black, 'O' White; the
// answers are fixed here, not worked out by the engine's own judging.
TEST(PlusSwap2, DrawnBoardsAreDecidedThePlainWay) {
    enum class Expect { Swap, PlayNearWhite };
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        Expect expect;
    } cases[] = {
        {"three: Black's two in the centre, White's one in a corner",
         {"O........", ".........", ".........", ".........", "...XX....", ".........", ".........",
          ".........", "........."},
         Expect::Swap},
        {"three: White's one in the centre, Black's two in corners",
         {"X........", ".........", ".........", ".........", "....O....", ".........", ".........",
          ".........", "........X"},
         Expect::PlayNearWhite},
        {"five: Black's open three",
         {"O.......O", ".........", ".........", ".........", "...XXX...", ".........", ".........",
          ".........", "........."},
         Expect::Swap},
        {"five: White's two in the centre, Black's three in corners",
         {"X.......X", ".........", ".........", ".........", "...OO....", ".........", ".........",
          ".........", "X........"},
         Expect::PlayNearWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Square> stones = DrawnStones(c.rows);
        PrepareEngine();
        const Swap2Answer answer = DecideSwap2(engine, 9, stones);
        ExpectLegal(9, stones, answer);
        if (c.expect == Expect::Swap) {
            EXPECT_TRUE(answer.swap);
            continue;
        }
        EXPECT_FALSE(answer.swap);
        ASSERT_EQ(answer.stones.size(), 1u);
        const Square s = answer.stones[0];
        bool besideWhite = false;
        for (size_t i = 1; i < stones.size(); i += 2)
            besideWhite = besideWhite || (std::abs(SquareX(s) - SquareX(stones[i])) <= 1 &&
                                          std::abs(SquareY(s) - SquareY(stones[i])) <= 1);
        EXPECT_TRUE(besideWhite) << SquareName(s);
    }
}

// No stone: the three stones are laid in the middle of the board, whatever
// the size: the first two beside the centre, the third within two cells of
// them (so at most three from the centre).
TEST(PlusSwap2, OpeningStonesStayInTheMiddle) {
    for (int size : {15, 20}) {
        SCOPED_TRACE(size);
        PrepareEngine();
        const Swap2Answer answer = DecideSwap2(engine, size, {});
        ASSERT_EQ(answer.stones.size(), 3u);
        for (size_t i = 0; i < answer.stones.size(); ++i) {
            const Square s = answer.stones[i];
            const int reach = i < 2 ? 1 : 3;
            EXPECT_LE(std::abs(SquareX(s) - size / 2), reach) << SquareName(s);
            EXPECT_LE(std::abs(SquareY(s) - size / 2), reach) << SquareName(s);
        }
    }
}

// Through the protocol: the answer's stones are on the engine's board, so
// the game goes on with TURN from there.
TEST(PlusSwap2, TheGameGoesOnFromTheAnswer) {
    const std::vector<std::string> lines =
        Lines(Converse("START 15\r\nINFO max_node 2000\r\nSWAP2BOARD\r\n0,0\r\n7,7\r\n14,14\r\n"
                       "DONE\r\nTURN 0,1\r\n"));
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_TRUE(RegexMatch(lines[1], "\\d+,\\d+")) << lines[1];
    EXPECT_EQ(engine.board.moveCount, 6);
    EXPECT_NE(lines[3], lines[1]);
    for (const char* taken : {"0,0", "7,7", "14,14", "0,1"})
        EXPECT_NE(lines[3], taken);
}

} // namespace
} // namespace plus
