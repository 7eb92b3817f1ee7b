// The time manager: the optimum and the hard limit for the usual time
// controls, and the search's stop at the hard limit on the scripted clock.
#include <gtest/gtest.h>

#include "plus/search.h"
#include "plus/timeman.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

TimeControl Control(int64_t turn, int64_t match, int64_t left) {
    TimeControl control;
    control.turnMs = turn;
    control.matchMs = match;
    control.timeLeftMs = left;
    control.timeLeftGiven = match > 0;
    return control;
}

TEST(PlusTime, PlansForTheUsualControls) {
    const struct {
        const char* name;
        TimeControl control;
        int stones;
        int64_t optimum;
        int64_t maximum;
    } cases[] = {
        // 0.1 s a move, no game limit: 0.88 of the turn less the latency,
        // the optimum as well (nothing saved is spent later).
        {"100 ms a move", Control(100, 0, 0), 10, 68, 68},
        // Fastgame at the start: the turn limit caps the hard stop, the game
        // share the optimum.
        {"5 s / 120 s, start", Control(5000, 120000, 120000), 0, 1938, 4380},
        // Fastgame late: the time left rules both.
        {"5 s / 120 s, late", Control(5000, 120000, 10000), 60, 320, 1280},
        {"30 s / 180 s, start", Control(30000, 180000, 180000), 10, 3173, 12692},
        // Past the expected length of a game the moves to go stay at 20.
        {"30 s / 180 s, long game", Control(30000, 180000, 40000), 150, 1936, 7744},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimePlan plan = PlanMove(c.control, c.stones, 400);
        EXPECT_TRUE(plan.timed);
        EXPECT_EQ(plan.optimumMs, c.optimum);
        EXPECT_EQ(plan.maximumMs, c.maximum);
        EXPECT_LE(plan.optimumMs, plan.maximumMs);
        // Only a match clock that asks for less than the turn spreads.
        EXPECT_EQ(plan.spread, c.optimum < c.maximum);
        EXPECT_LE(plan.maximumMs, c.control.turnMs * 9 / 10);
        if (c.control.matchMs > 0) {
            EXPECT_LE(plan.maximumMs, c.control.timeLeftMs / 4);
        }
    }
}

TEST(PlusTime, ZeroTurnAndNoLimits) {
    const TimePlan now = PlanMove(Control(0, 0, 0), 30, 400);
    EXPECT_TRUE(now.timed);
    EXPECT_EQ(now.maxDepth, 2);
    EXPECT_LE(now.maximumMs, 20);
    // 2147483647 means no limit, as does a match limit of 0.
    EXPECT_FALSE(PlanMove(Control(UnlimitedMs, 0, 0), 30, 400).timed);
    EXPECT_FALSE(PlanMove(Control(UnlimitedMs, 100000, UnlimitedMs), 30, 400).timed);
    // A match limit without time_left yet: the turn alone.
    TimeControl noLeft = Control(1000, 100000, 0);
    noLeft.timeLeftGiven = false;
    EXPECT_EQ(PlanMove(noLeft, 30, 400).maximumMs, 860);
    // Almost no time left: still a positive hard limit.
    EXPECT_GE(PlanMove(Control(5000, 120000, 50), 30, 400).maximumMs, 1);
}

TimeControl NoMatch(int64_t turn) {
    return Control(turn, 0, 0);
}

IterationTimes Times(int64_t elapsed, int64_t last, int64_t previous, int stable,
                     int32_t drop = 0) {
    IterationTimes times;
    times.elapsedMs = elapsed;
    times.lastMs = last;
    times.previousMs = previous;
    times.stable = stable;
    times.valueDrop = drop;
    return times;
}

TEST(PlusTime, BeginsTheNextIterationWhereItFitsAndThePositionAsks) {
    // 1 s a move: optimum and hard limit 860 ms, nothing spread.
    const TimePlan turn = PlanMove(NoMatch(1000), 30, 400);
    // The same times where a match clock spreads them: the prediction counts.
    TimePlan tight = turn;
    tight.spread = true;
    // 5 s / 120 s at the start: optimum 1938 ms, hard limit 4380 ms.
    const TimePlan match = PlanMove(Control(5000, 120000, 120000), 0, 400);
    ASSERT_FALSE(turn.spread);
    ASSERT_TRUE(match.spread);
    const struct {
        const char* name;
        TimePlan plan;
        IterationTimes times;
        bool begin;
    } cases[] = {
        // A turn limit alone: whatever the prediction, the search goes on
        // to the hard limit, also where the best move has long held.
        {"turn: the next iteration would be cut", turn, Times(800, 500, 100, 1), true},
        {"turn: settled", turn, Times(800, 100, 50, 6), true},
        {"turn: at the hard limit", turn, Times(860, 0, 0, 0), false},
        // Spread: the next iteration is the last one times its growth; half
        // of it (its first root move) must fit before the hard limit.
        {"grows threefold, half fits", tight, Times(200, 150, 50, 1), true},
        {"grows threefold, half would pass the limit", tight, Times(500, 300, 100, 1), false},
        {"slow growth fits late", tight, Times(700, 100, 60, 1), true},
        {"growth capped at eight", tight, Times(300, 100, 1, 1), true},
        {"growth capped at eight, late", tight, Times(500, 100, 1, 1), false},
        {"growth at least one and a half", tight, Times(650, 300, 300, 1), false},
        {"no earlier iteration: threefold", tight, Times(400, 200, 0, 1), true},
        {"no earlier iteration, late", tight, Times(600, 200, 0, 1), false},
        {"iterations too quick to time", tight, Times(5, 0, 0, 1), true},
        // Spread: a settled best move spends 0.6 of the optimum, a new one
        // 1.5 times it, a value that fell by 30 or more 1.3 times.
        {"match: settled, past 0.6", match, Times(1200, 200, 100, 3), false},
        {"match: settled, before 0.6", match, Times(1100, 200, 100, 3), true},
        {"match: holding, before the optimum", match, Times(1900, 200, 100, 1), true},
        {"match: holding, past the optimum", match, Times(2000, 200, 100, 1), false},
        {"match: best move changed", match, Times(2800, 200, 100, 0), true},
        {"match: best move changed, past 1.5", match, Times(2950, 200, 100, 0), false},
        {"match: value fell", match, Times(2400, 200, 100, 1, 30), true},
        {"match: value fell a little", match, Times(2400, 200, 100, 1, 29), false},
        {"match: both, up to the hard limit", match, Times(3700, 200, 100, 0, 100), true},
        {"match: both, iteration too long", match, Times(3700, 1000, 400, 0, 100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BeginNextIteration(c.plan, c.times), c.begin);
    }
}

// An early position, far from any proven result, searched with a clock
// that moves one millisecond each time it is read: the search stops at the
// hard limit inside an iteration and answers a move of a completed one.
TEST(PlusTime, StopsAtTheHardLimitInsideAnIteration) {
    FreshStart();
    engine.board = DrawBoard(20,
                             {
                                 "....",
                                 ".XO.",
                                 ".OX.",
                                 "....",
                             },
                             Black, 8, 8);
    ResizeTable(engine.tt, 1 << 20);
    scripted.tickStep = 1;
    SearchLimits limits;
    // The optimum at the hard limit: only the hard stop can end it. (An
    // iteration that happens to end on the very reading that reaches the
    // limit ends the search between iterations, rightly; this turn's limit
    // falls inside one.)
    limits.plan = PlanMove(Control(120, 0, 0), engine.board.moveCount, 400);
    limits.plan.optimumMs = limits.plan.maximumMs;
    const SearchReport report = Think(engine, limits);
    EXPECT_TRUE(engine.budget.aborted) << "the hard limit ended the search";
    EXPECT_GE(report.timeMs, limits.plan.maximumMs);
    EXPECT_LE(report.timeMs, limits.plan.maximumMs + 2);
    EXPECT_GE(report.depth, 1);
    ASSERT_FALSE(report.pv.empty());
    EXPECT_EQ(report.pv[0], report.best);
    EXPECT_TRUE(IsEmpty(engine.board, report.best));

    // A node budget that ends the search at the same node gives the same
    // answer without any clock.
    scripted.tickStep = 0;
    ClearEngine(engine);
    SearchLimits byNodes;
    byNodes.plan.timed = false;
    byNodes.maxNodes = report.nodes;
    const SearchReport again = Think(engine, byNodes);
    EXPECT_EQ(again.nodes, report.nodes);
    EXPECT_EQ(again.best, report.best);
    EXPECT_EQ(again.value, report.value);
    EXPECT_EQ(again.depth, report.depth);
}

} // namespace
} // namespace plus
