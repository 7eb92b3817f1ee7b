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
        // 0.1 s a move, no game limit: 0.88 of the turn less the latency.
        {"100 ms a move", Control(100, 0, 0), 10, 30, 68},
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
    // The optimum at the hard limit: only the hard stop can end it.
    limits.plan = PlanMove(Control(100, 0, 0), engine.board.moveCount, 400);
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
