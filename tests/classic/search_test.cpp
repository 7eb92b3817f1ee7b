// The search node by node: the root, the five values, the turn clock, the
// depth limits of both tables and the root's own alpha rule. Every case calls
// MinMax on a drawn position with a chosen ply and limit; node counts (one per
// MinMax call, leaves included) show which children were searched and which
// were leaves. The clock is the scripted tick, frozen unless a case moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "score_board.h"
#include "search_fixtures.h"

namespace classic {

namespace {

constexpr uint32_t Now = 5000; // the frozen tick of every case

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        StartUp();
        PlatformUseScript("");
        scripted.tick = Now;
    }

    // A context whose clocks have not moved: no turn time spent, no match time
    // spent, and a match limit far away.
    static SearchContext Fresh(int32_t turnTimeout) {
        SearchContext context;
        context.turnTimeout = turnTimeout;
        context.matchTimeout = 10000000;
        context.turnStartTick = Now;
        context.thinkStartTick = Now;
        context.timeUsed = 0;
        return context;
    }
};

struct NodeResult {
    int32_t value;
    uint64_t nodes;
};

// One node below the root, with the full window.
NodeResult RunNode(SearchContext context, const Board& board, CandidateMove move, int32_t colour,
                   int32_t ply, int32_t depthLimit) {
    MoveList unusedRoot(1);
    const int32_t value = MinMax(context, move, colour, board, ply, -SearchInfinity, SearchInfinity,
                                 unusedRoot, depthLimit);
    return {value, context.nodeCount};
}

// The root call as the move decision makes it.
int32_t RunRoot(SearchContext& context, const Board& board, CandidateMove lastOpponent) {
    return MinMax(context, lastOpponent, CellOpponent, board, 0, -SearchInfinity, SearchInfinity,
                  rootMoves, RootDepthLimit);
}

// An engine four closed by an opponent stone; (8, 5) makes it five.
Board ClosedFour() {
    return DrawnBoard(3, 5, "O X X X X .");
}

// ---------------------------------------------------------------- the root

TEST_F(Search, RootWithOneCandidatePlaysItUnsearchedWithThePositionValue) {
    // The engine's closed four lists (8, 5) at 80. The opponent's two lists
    // cells at 50, and a 50 after a top score of 70 or more ends the selection,
    // so the root has this one candidate. Its value is 4 * 80 - 50 = 270: the
    // best engine candidate against the best opponent candidate.
    Board board = ClosedFour();
    board[15][15] = CellOpponent;
    board[16][15] = CellOpponent;
    rootMoves.assign(4, CandidateMove{}); // stale entries of an earlier search

    SearchContext context = Fresh(5000);
    const Board before = board;
    ASSERT_EQ(RunRoot(context, board, Cell(16, 15)), 1);
    ASSERT_EQ(rootMoves.size(), 2u);
    EXPECT_EQ(rootMoves[1].x, 8);
    EXPECT_EQ(rootMoves[1].y, 5);
    EXPECT_EQ(rootMoves[1].score, 270);
    EXPECT_EQ(context.nodeCount, 1u) << "a single candidate is not searched";
    EXPECT_EQ(board, before) << "the search works on copies";
}

TEST_F(Search, RootWithoutCandidatesLeavesNoEntries) {
    // An empty board whose last opponent move is the ring corner (0, 0): the
    // window from the corner reads one opponent stone and five empty cells,
    // which is no shape, so nothing is listed.
    const Board empty = DrawnBoard(1, 1, "");
    // A full board without five anywhere: no window has an empty cell to offer.
    const Board full = FullBoardWithoutFive();
    ASSERT_EQ(full[1][1], CellOpponent);

    const struct {
        const char* name;
        const Board& board;
        CandidateMove lastOpponent;
    } cases[] = {{"empty board", empty, Cell(0, 0)}, {"full board", full, Cell(1, 1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rootMoves.assign(3, CandidateMove{});
        rootMoves[1].score = 77;
        SearchContext context = Fresh(5000);
        EXPECT_EQ(RunRoot(context, c.board, c.lastOpponent), 0);
        EXPECT_EQ(rootMoves.size(), 1u) << "the root list is resized to its n entries";
        EXPECT_EQ(context.nodeCount, 1u);
    }
}

TEST_F(Search, RootReplaysTheLastOpponentMoveWhereverItIs) {
    // Opponent stones at (1, 1) .. (4, 4). Replayed at the ring corner (0, 0),
    // the last opponent move turns the window from the corner into five
    // opponent stones and a space, 200 at (5, 5); without it the window would
    // read edge, four stones, space: 80. The engine's two at (15, 10) lists 50
    // cells and stops the selection after the 200, so the root has one
    // candidate valued 50 - 4 * 200 = -750 (with the edge it would be -270).
    const Board board = DrawnBoard(1, 1, R"(
        O . . .
        . O . .
        . . O .
        . . . O)");
    Board withTwo = board;
    withTwo[15][10] = CellOwn;
    withTwo[16][10] = CellOwn;
    SearchContext context = Fresh(5000);
    ASSERT_EQ(RunRoot(context, withTwo, Cell(0, 0)), 1);
    EXPECT_EQ(rootMoves[1].x, 5);
    EXPECT_EQ(rootMoves[1].y, 5);
    EXPECT_EQ(rootMoves[1].score, -750);

    // An empty cell as the last opponent move: the root's copy gets the stone,
    // so an otherwise empty board has the five candidates of a single opponent
    // stone, none of them the cell itself, and the real board stays empty.
    const Board empty = DrawnBoard(1, 1, "");
    SearchContext second = Fresh(5000);
    ASSERT_EQ(RunRoot(second, empty, Cell(10, 10)), 5);
    for (int32_t i = 1; i <= 5; ++i) {
        const int32_t dx = rootMoves[i].x - 10;
        const int32_t dy = rootMoves[i].y - 10;
        EXPECT_FALSE(dx == 0 && dy == 0);
        EXPECT_TRUE(dx == 0 || dy == 0 || dx == dy || dx == -dy) << "on a line through (10, 10)";
        EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 2);
    }
    EXPECT_EQ(empty[10][10], CellEmpty);
}

// ------------------------------------------------------------- five values

TEST_F(Search, FiveValuesDependOnTheDepthAndTheLimit) {
    // An engine four and an opponent four, each one stone short of five.
    const Board board = DrawnBoard(6, 10, R"(
        X X X X .
        . . . . .
        O O O O .)");
    const CandidateMove ownFive = Cell(10, 10);
    const CandidateMove opponentFive = Cell(10, 12);
    const struct {
        const char* name;
        CandidateMove move;
        int32_t colour;
        int32_t ply;
        int32_t limit;
        int32_t value;
    } cases[] = {
        // 500 * (L - d + 1) for the engine, 500 * (d + 1 - L) for the opponent.
        {"engine at depth 2, limit 7", ownFive, CellOwn, 1, 7, 3000},
        {"engine at depth 6, limit 7", ownFive, CellOwn, 5, 7, 1000},
        {"engine at depth 2, limit 15", ownFive, CellOwn, 1, 15, 7000},
        {"opponent at depth 3, limit 7", opponentFive, CellOpponent, 2, 7, -1500},
        {"opponent at depth 6, limit 7", opponentFive, CellOpponent, 5, 7, 0},
        {"opponent at depth 2, limit 15", opponentFive, CellOpponent, 1, 15, -6000},
        // At depth 7 under limit 7 the node is a leaf: no five test, only the
        // position value. The engine's five lists 200 spaces, the opponent's
        // four 90: 4 * 200 - 90.
        {"engine's five at a leaf", ownFive, CellOwn, 6, 7, 710},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeResult result = RunNode(Fresh(5000), board, c.move, c.colour, c.ply, c.limit);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(result.nodes, 1u);
    }

    // A leaf near the root is valued like any leaf, without the crossing
    // bonuses: the two twos meeting at (12, 10) would raise it to 70 (value
    // 280); as a leaf the best engine candidate is 50: 4 * 50.
    const Board twoTwos = DrawnBoard(10, 10, R"(
        X X .
        . . X
        . . X)");
    EXPECT_EQ(RunNode(Fresh(5000), twoTwos, Cell(12, 12), CellOwn, 2, 3).value, 200);
}

// ------------------------------------------------------------- turn clock

// An engine open three: four cells at 70 and one single-stone cell. At depth
// 6 below a limit of 35 every child gets a limit of 7 or 5 under a short turn,
// so all five children are leaves: six nodes.
Board OpenThree() {
    return DrawnBoard(9, 10, "X X X");
}

TEST_F(Search, ClockCheckFiresOnceTheTurnIsEightyPercentSpent) {
    const Board board = OpenThree();
    const struct {
        const char* name;
        int32_t turnTimeout;
        uint32_t turnStart;
        int32_t elapsed;
        bool timeUp;
    } cases[] = {
        {"no limit, no time spent", 0, Now, 0, false},
        {"no limit, one ms spent", 0, Now, 1, true},
        {"1000 ms: 800 allowed", 1000, Now, 800, false},
        {"1000 ms: 801 is over", 1000, Now, 801, true},
        {"7 ms: 5.6 rounds to 6", 7, Now, 6, false},
        {"7 ms: 7 is over", 7, Now, 7, true},
        {"the tick wraps past zero", 1000, 0xFFFFFF00u, 801, true},
        {"the tick stands before the turn start", 0, Now, -5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchContext context = Fresh(c.turnTimeout);
        context.turnStartTick = c.turnStart;
        context.thinkStartTick = c.turnStart;
        scripted.tick = c.turnStart + static_cast<uint32_t>(c.elapsed);
        const NodeResult result = RunNode(context, board, Cell(11, 10), CellOwn, 5, 35);
        if (c.timeUp) {
            EXPECT_EQ(result.value, timeUpValue);
            EXPECT_EQ(result.nodes, 1u);
        } else {
            EXPECT_NE(result.value, timeUpValue);
            EXPECT_EQ(result.nodes, 6u);
        }
    }
}

TEST_F(Search, FivesAndLeavesAreValuedAfterTheTimeIsUp) {
    // The five test comes before the clock check, and a leaf makes neither.
    SearchContext context = Fresh(1000);
    scripted.tick = Now + 5000;
    const Board four = DrawnBoard(6, 10, "X X X X .");
    EXPECT_EQ(RunNode(context, four, Cell(10, 10), CellOwn, 1, 7).value, 3000);
    // The open three at a leaf: its best candidate is 70, the opponent has
    // none: 4 * 70.
    EXPECT_EQ(RunNode(context, OpenThree(), Cell(11, 10), CellOwn, 6, 7).value, 280);
    // And colour makes no difference to the time-out value.
    EXPECT_EQ(RunNode(context, OpenThree(), Cell(11, 10), CellOpponent, 5, 35).value, timeUpValue);
}

// A node ended by a five, like a leaf, never reads the clock; an interior
// node reads it once.
TEST_F(Search, OnlyNodesThatGoOnReadTheClock) {
    SearchContext context = Fresh(1000);
    scripted.tickStep = 1;
    const Board four = DrawnBoard(6, 10, "X X X X .");
    EXPECT_EQ(RunNode(context, four, Cell(10, 10), CellOwn, 1, 7).value, 3000);
    EXPECT_EQ(RunNode(context, OpenThree(), Cell(11, 10), CellOwn, 6, 7).value, 280);
    EXPECT_EQ(scripted.tick, Now);
    // Already out of time: the node reads the clock once and gives up.
    context.turnStartTick = Now - 900;
    EXPECT_EQ(RunNode(context, OpenThree(), Cell(11, 10), CellOwn, 1, 7).value, timeUpValue);
    EXPECT_EQ(scripted.tick, Now + 1);
}

TEST_F(Search, RootChildrenSearchedAfterTheTimeOutHoldTheTimeOutValueOrAFive) {
    // The opponent's open four lists (8, 10) and (13, 10) at 90, the engine's
    // closed four (8, 5) at 80; then single-stone cells fill the list to five.
    // The root itself never looks at the clock, but every child does: the two
    // blocks of the open four come back as -1200, the engine's five as
    // 500 * (15 - 2 + 1), a four's limit under a short turn being 15.
    Board board = ClosedFour();
    for (int32_t x = 9; x <= 12; ++x)
        board[x][10] = CellOpponent;
    SearchContext context = Fresh(1000);
    scripted.tick = Now + 801;
    ASSERT_EQ(RunRoot(context, board, Cell(12, 10)), 5);
    const int32_t expected[] = {timeUpValue, timeUpValue, 7000, timeUpValue, timeUpValue};
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(rootMoves[i].score, expected[i - 1]) << "entry " << i;
    // The two blocks score alike; either may come first.
    EXPECT_EQ(rootMoves[1].x + rootMoves[2].x, 8 + 13);
    EXPECT_EQ(rootMoves[3].x, 8);
    EXPECT_EQ(rootMoves[3].y, 5);
    EXPECT_EQ(context.nodeCount, 6u) << "each child returns at once";
}

TEST_F(Search, RunningClockCutsTheSearchShortAndTheRestUnwinds) {
    // A middle-game position whose search takes hundreds of nodes when the
    // clock stands still. With the tick moving 1 ms at every reading and 8 ms
    // allowed, the time runs out early in the search: from the first root
    // entry that holds the time-out value on, every entry holds it (no five
    // is possible here), and far fewer nodes are visited.
    const Board board = DrawnBoard(7, 7, R"(
        . . . . . .
        . X O . . .
        . . X O . .
        . . O X . .
        . . . X . O
        . . . . . .)");
    SearchContext frozen = Fresh(10);
    const int32_t count = RunRoot(frozen, board, Cell(10, 9));
    ASSERT_GT(count, 2);
    const uint64_t fullNodes = frozen.nodeCount;
    for (int32_t i = 1; i <= count; ++i)
        ASSERT_NE(rootMoves[i].score, timeUpValue);

    SearchContext running = Fresh(10);
    scripted.tickStep = 1;
    ASSERT_EQ(RunRoot(running, board, Cell(10, 9)), count);
    scripted.tickStep = 0;
    int32_t first = 0;
    for (int32_t i = 1; i <= count && first == 0; ++i)
        if (rootMoves[i].score == timeUpValue)
            first = i;
    ASSERT_GT(first, 0) << "the time ran out";
    for (int32_t i = first; i <= count; ++i)
        EXPECT_EQ(rootMoves[i].score, timeUpValue) << "entry " << i;
    EXPECT_LT(running.nodeCount * 4, fullNodes);
}

// ------------------------------------------------------------ depth limits

// Positions whose candidate lists are known from the selection rules. Each
// node below is searched with the full window, so it never cuts off, and a
// child is a single node exactly when it is a leaf, a five or a time-out. A
// node whose candidates are all dropped returns its own position value: four
// times its best engine candidate less the opponent's best.
Board FourAndClosedThree() {
    // (8, 5) at 80 makes the engine's four five; (7, 12) and (8, 12) at 60
    // extend the closed three; then single-stone cells.
    return DrawnBoard(3, 5, R"(
        O X X X X .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        . . . . . .
        O X X X . .)");
}

Board SingleStone() {
    return DrawnBoard(10, 10, "X");
}

Board OpenTwo() {
    // Four cells at 50 on its line, then a single-stone cell: n = 5.
    return DrawnBoard(10, 10, "X X");
}

Board ClosedThreeAndOpenTwo() {
    // The closed three's two cells at 60, then three of the two's 50 cells:
    // once five moves are listed, 50 is below the 60 that opened the band.
    Board board = DrawnBoard(3, 12, "O X X X . .");
    board[10][3] = CellOwn;
    board[11][3] = CellOwn;
    return board;
}

Board SevenTwoCells() {
    // A two against the left edge offers three cells at 50 (the window from the
    // edge is no shape), an open two four more: seven candidates.
    Board board = DrawnBoard(1, 3, ". X X . . .");
    board[10][15] = CellOwn;
    board[11][15] = CellOwn;
    return board;
}

Board EightTwoCells() {
    // Two open twos far apart: eight candidates at 50, no crossings.
    Board board = DrawnBoard(5, 5, "X X");
    board[12][15] = CellOwn;
    board[13][15] = CellOwn;
    return board;
}

TEST_F(Search, DepthLimitTablesGiveEachCandidateItsDepth) {
    const Board fourAndThree = FourAndClosedThree();
    const Board openThree = OpenThree();
    const Board closedThreeAndTwo = ClosedThreeAndOpenTwo();
    const Board single = SingleStone();
    const Board openTwo = OpenTwo();
    const Board seven = SevenTwoCells();
    const Board eight = EightTwoCells();
    constexpr int32_t Long = 6000;     // the table with the four flags and the dropping
    constexpr int32_t Short = 5999;    // the plain table
    constexpr int32_t Any = INT32_MIN; // value not checked
    const struct {
        const char* name;
        const Board& board;
        CandidateMove move;
        int32_t colour;
        int32_t ply;
        int32_t turnTimeout;
        uint64_t nodes;
        int32_t value;
    } cases[] = {
        // Long turns. A four gets 35, so the engine's five under it at depth 7
        // is worth 500 * (35 - 7 + 1); the closed three after the four gets 5,
        // below depth 6, so it and everything after it are dropped.
        {"four then closed three at depth 6", fourAndThree, Cell(3, 12), CellOpponent, 5, Long, 2,
         14500},
        // At depth 5 the 5 is not below the depth: the three is kept, as a leaf.
        {"four then closed three at depth 5", fourAndThree, Cell(3, 12), CellOpponent, 4, Long, 6,
         15000},
        // Short turns: the four gets 15 (500 * (15 - 7 + 1)), the threes 7, the
        // single-stone cells 5, nothing is dropped; at depth 6 all are leaves.
        {"four then closed three, short turn, depth 6", fourAndThree, Cell(3, 12), CellOpponent, 5,
         Short, 6, 4500},
        // At depth 5 the threes' children are interior nodes; the five under
        // the four is worth 500 * (15 - 6 + 1), and no other line reaches it.
        {"four then closed three, short turn, depth 5", fourAndThree, Cell(3, 12), CellOpponent, 4,
         Short, 0, 5000},
        // An open three gets 11 under a long turn: kept up to depth 11 (its
        // children are leaves from depth 10 on), dropped at depth 12; the
        // single-stone cell after it gets 5 and is dropped.
        {"open three at depth 10", openThree, Cell(11, 10), CellOwn, 9, Long, 5, Any},
        {"open three at depth 11", openThree, Cell(11, 10), CellOwn, 10, Long, 5, Any},
        {"open three at depth 12", openThree, Cell(11, 10), CellOwn, 11, Long, 1, 4 * 70},
        // Under a short turn an open three gets 7 like a two, and the 5 of
        // the last cell drops nothing, however deep the node.
        {"open three, short turn, depth 6", openThree, Cell(11, 10), CellOwn, 5, Short, 6, Any},
        {"open three, short turn, depth 12", openThree, Cell(11, 10), CellOwn, 11, Short, 6, Any},
        // A closed three gets 9 while no open three or four came before it; the
        // two's cells after it get 5.
        {"closed three at depth 9", closedThreeAndTwo, Cell(3, 12), CellOpponent, 8, Long, 3, Any},
        {"closed three at depth 10", closedThreeAndTwo, Cell(3, 12), CellOpponent, 9, Long, 1,
         4 * 60 - 30},
        // An open two's cells get 7 whatever other twos came before; a
        // single-stone cell after a two gets 5 and is dropped at depth 6.
        {"open two at depth 6", openTwo, Cell(11, 10), CellOwn, 5, Long, 5, Any},
        // Single-stone cells with no formation before them get 7.
        {"single stone at depth 7", single, Cell(10, 10), CellOwn, 6, Long, 6, Any},
        {"single stone at depth 8", single, Cell(10, 10), CellOwn, 7, Long, 1, 4 * 30},
        {"single stone, short turn, depth 8", single, Cell(10, 10), CellOwn, 7, Short, 6, Any},
        // More than seven candidates lower every limit by 2: seven two cells
        // keep 7 at depth 6, eight get 5 and are all dropped.
        {"seven candidates at depth 6", seven, Cell(11, 15), CellOwn, 5, Long, 8, Any},
        {"eight candidates at depth 6", eight, Cell(13, 15), CellOwn, 5, Long, 1, 4 * 50},
        // Under a short turn the same 5 makes eight leaves at depth 5, while
        // seven candidates with their 7 have interior children there.
        {"eight candidates, short turn, depth 5", eight, Cell(13, 15), CellOwn, 4, Short, 9, Any},
        {"seven candidates, short turn, depth 5", seven, Cell(11, 15), CellOwn, 4, Short, 0, Any},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeResult result =
            RunNode(Fresh(c.turnTimeout), c.board, c.move, c.colour, c.ply, 35);
        if (c.nodes == 0) {
            EXPECT_GT(result.nodes, 9u) << "some children are interior nodes";
        } else {
            EXPECT_EQ(result.nodes, c.nodes);
        }
        if (c.value != Any) {
            EXPECT_EQ(result.value, c.value);
        }
    }
}

TEST_F(Search, MatchClockLowersTheLimitsByTwo) {
    // The open two at depth 5 under a short turn: its four 50 cells get
    // depthAdjust + 7. At 7 their children are interior nodes; lowered to 5
    // they are leaves and the node has six nodes in all.
    const Board board = OpenTwo();
    const struct {
        const char* name;
        int32_t matchTimeout;
        int32_t timeUsed;
        int32_t thinkElapsed;
        bool lowered;
    } cases[] = {
        {"no match limit, nothing spent", 0, 0, 0, false},
        {"no match limit, 1 ms in earlier moves", 0, 1, 0, true},
        {"no match limit, 1 ms in this decision", 0, 0, 1, true},
        {"800 of 1000 spent is not over 80 %", 1000, 800, 0, false},
        {"801 of 1000 spent", 1000, 801, 0, true},
        {"this decision counts one and a half times: 500 + 1.5 * 200", 1000, 500, 200, false},
        {"500 + 1.5 * 201 is over 800", 1000, 500, 201, true},
        // In floating point 1 + 1.5 = 2.5 exceeds 0.8 * 3 = 2.4.
        {"fractions count", 3, 1, 1, true},
        {"1.5 does not exceed 2.4", 3, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchContext context = Fresh(5000);
        context.matchTimeout = c.matchTimeout;
        context.timeUsed = c.timeUsed;
        context.thinkStartTick = Now - static_cast<uint32_t>(c.thinkElapsed);
        const NodeResult result = RunNode(context, board, Cell(11, 10), CellOwn, 4, 35);
        if (c.lowered) {
            EXPECT_EQ(result.nodes, 6u);
        } else {
            EXPECT_GT(result.nodes, 6u);
        }
    }

    // Single-stone cells keep 5 under a short turn whatever the clocks: at
    // depth 3 their children are interior nodes even with the match time spent.
    SearchContext spent = Fresh(5000);
    spent.matchTimeout = 0;
    spent.timeUsed = 1;
    EXPECT_GT(RunNode(spent, SingleStone(), Cell(10, 10), CellOwn, 2, 35).nodes, 6u);
}

TEST_F(Search, InteriorNodesCutOffWhenAChildReachesTheBound) {
    // The open three at depth 6: every child is a leaf. After the engine's
    // stone the opponent moves first to (7, 10), leaving the engine's three
    // closed on one side (70) against a single opponent stone (30): 4 * 70 - 30.
    // With an opponent stone far away and the opponent's move as the node, the
    // engine moves first to (7, 10) and makes a broken four (90): 4 * 90 - 30.
    const Board three = OpenThree();
    Board threeAndStone = three;
    threeAndStone[3][3] = CellOpponent;
    const struct {
        const char* name;
        const Board& board;
        CandidateMove move;
        int32_t colour;
        int32_t alpha;
        int32_t beta;
        uint64_t nodes; // 0: more than two
        int32_t value;
    } cases[] = {
        {"minimising, the first child equals alpha", three, Cell(11, 10), CellOwn, 250,
         SearchInfinity, 2, 250},
        {"minimising, the first child is below alpha: alpha comes back", three, Cell(11, 10),
         CellOwn, 260, SearchInfinity, 2, 260},
        {"minimising, the first child is above alpha", three, Cell(11, 10), CellOwn, 249,
         SearchInfinity, 0, 0},
        {"maximising, the first child equals beta", threeAndStone, Cell(3, 3), CellOpponent,
         -SearchInfinity, 330, 2, 330},
        {"maximising, the first child is above beta: beta comes back", threeAndStone, Cell(3, 3),
         CellOpponent, -SearchInfinity, 320, 2, 320},
        {"maximising, the first child is below beta", threeAndStone, Cell(3, 3), CellOpponent,
         -SearchInfinity, 331, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchContext context = Fresh(5000);
        MoveList unusedRoot(1);
        const int32_t value =
            MinMax(context, c.move, c.colour, c.board, 5, c.alpha, c.beta, unusedRoot, 35);
        if (c.nodes == 0) {
            EXPECT_GT(context.nodeCount, 2u);
        } else {
            EXPECT_EQ(context.nodeCount, c.nodes);
            EXPECT_EQ(value, c.value);
        }
    }
}

// ---------------------------------------------------------- the root's alpha

TEST_F(Search, RootSearchesEachCandidateAgainstThePreviousValue) {
    // The closed four's five comes first, 500 * (15 - 2 + 1) = 7000. Every later
    // candidate is searched with alpha 7000; no line after it reaches 7000
    // (the earliest five the engine can still make is at depth 4, worth at most
    // 500 * (15 - 4 + 1)), so fail-hard brings each one back as exactly 7000.
    // Searched each with a fresh window they would come back with their own,
    // lower values. No candidate is cut off: all five entries are written.
    const Board board = ClosedFour();
    SearchContext context = Fresh(5000);
    ASSERT_EQ(RunRoot(context, board, Cell(3, 5)), 5);
    EXPECT_EQ(rootMoves[1].x, 8);
    EXPECT_EQ(rootMoves[1].y, 5);
    MoveList rootList;
    Board copy = board;
    ScoreBoard(copy, rootList, 1, CellOpponent, 5000);
    for (int32_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rootMoves[i].score, 7000);
        EXPECT_EQ(rootMoves[i].x, rootList[i].x);
        EXPECT_EQ(rootMoves[i].y, rootList[i].y);
    }
}

TEST_F(Search, RootAlphaIsThePreviousValueEvenWhenItFell) {
    // A full board without five, opened at four cells. The opponent's three
    // on row 10 (". . O O O X", 60) lists (11, 10) and (12, 10); its two
    // down column 12 (". . . O O X", 40) lists (12, 10) and (12, 11). So the
    // root has these three candidates, (12, 11) last, with limits 7, 7, 5.
    //  (11, 10) makes two engine fours at once, one on each diagonal through
    //   it, with gaps (12, 11) and (12, 9): whichever the opponent blocks, the
    //   engine makes five at depth 4 with a four's limit of 15, worth
    //   500 * (15 - 4 + 1) = 6000.
    //  (12, 10) breaks both opponent shapes and makes none: no candidate is
    //   left, and the position without shapes is worth 0, returned at once.
    //  (12, 11) makes an engine four with its gap at (11, 10); blocking there
    //   gives the opponent a four with its gap at (12, 10), and the engine's
    //   block leaves no shape: 0. Searched against the entry before it, that
    //   entry comes back. The analysis keeps equal scores in the order it
    //   collected them, so (12, 10) is second and the last entry is 0; had
    //   alpha stayed at the best value so far, 6000, fail-hard would have
    //   brought it back as 6000.
    Board board = FullBoardWithoutFive();
    DrawOnto(board, 7, 6, R"(
        O X X O O X X O O X
        X O O X X O O X X O
        O X X O O X X O O X
        X O O X X . O X X O
        O X X O . . O O O X
        X O O X X . O X X O
        O X X O O O X O O X
        X O O X X O O X X O
        O X X O O X X O O X
        X O O X X O O X X O)");
    SearchContext context = Fresh(5000);
    ASSERT_EQ(RunRoot(context, board, Cell(13, 10)), 3);
    for (int32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rootMoves[i].y, 10);
        EXPECT_EQ(rootMoves[i].score, rootMoves[i].x == 11 ? 6000 : 0);
    }
    EXPECT_EQ(rootMoves[3].x, 12);
    EXPECT_EQ(rootMoves[3].y, 11);
    EXPECT_EQ(rootMoves[3].score, rootMoves[2].score);
    EXPECT_EQ(rootMoves[2].x, 12) << "equal scores in collection order";
}

} // namespace

} // namespace classic
