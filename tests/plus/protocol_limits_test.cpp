// Plus under hostile input and load, on the scripted platform: a flood of
// lines during a search against the read-ahead queue's own counters, a table
// the system refuses, the clock checks at slow and fast node rates on a clock
// moved by the test, and a stop during YXNBEST.
#include <gtest/gtest.h>

#include "../common/regex_checks.h"
#include "common/read_ahead.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

constexpr const char* LongTurn = "START 15\r\nINFO timeout_turn 600000\r\nINFO timeout_match 0\r\n";

size_t CountMatches(const std::vector<std::string>& lines, const std::string& pattern) {
    size_t n = 0;
    for (const std::string& line : lines)
        n += RegexMatch(line, pattern) ? 1 : 0;
    return n;
}

// 200 lines of 65,000 characters, 13 MB, come during a ten-minute search,
// then a stop. The queue never holds more than its budget, says so once,
// and is empty again at the end; the stop still acts, and the lines queued
// before the budget was reached are answered in order.
TEST(PlusLimits, AFloodDuringASearchStaysWithinTheBudget) {
    std::string longLine(65001, 'y');
    longLine[0] = 'X';
    longLine += "\r\n";
    std::string flood;
    for (int i = 0; i < 200; ++i)
        flood += longLine;
    const std::string out = Converse({{ScriptWhenIdle, LongTurn},
                                      {0, SearchedRequest},
                                      {50, "ABOUT\r\n" + flood},
                                      {50, "YXSTOP\r\n"}});
    const ReadAheadCounters counters = ReadAheadCounts();
    EXPECT_LE(counters.peakBytes, ReadAheadMaxBytes);
    EXPECT_LE(counters.peakLines, ReadAheadMaxLines);
    EXPECT_GT(counters.peakBytes, ReadAheadMaxBytes - ReadAheadLineCost(longLine)) << "filled up";
    const size_t kept = (ReadAheadMaxBytes - ReadAheadLineCost("ABOUT")) /
                        ReadAheadLineCost(longLine.substr(0, longLine.size() - 2));
    EXPECT_EQ(counters.refused, 200 - kept);
    EXPECT_EQ(counters.lines, 0u);
    EXPECT_EQ(counters.bytes, 0u);

    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 4u) << out.substr(0, 2000);
    EXPECT_EQ(lines[0], "OK");
    EXPECT_TRUE(lines[1].starts_with("MESSAGE depth ")) << lines[1];
    EXPECT_TRUE(RegexMatch(lines[2], "\\d+,\\d+")) << "the stop acted";
    EXPECT_EQ(CountMatches(lines, "MESSAGE input read ahead past its budget of 4096 lines or "
                                  "1048576 bytes: \\d+ lines refused so far, .*"),
              1u);
    EXPECT_EQ(lines[3].substr(0, 35), "MESSAGE input read ahead past its b");
    EXPECT_EQ(lines[4], AboutText);
    EXPECT_EQ(CountMatches(lines, "UNKNOWN XY+"), kept);
    EXPECT_EQ(lines.size(), 5 + kept);
}

// A table the system refuses past 4 MiB: the engine takes the largest one
// granted, says so once, and plays on.
void* RefuseOver4MiB(size_t count, size_t size) {
    return count * size > (size_t{4} << 20) ? nullptr : std::calloc(count, size);
}

TEST(PlusLimits, ARefusedTableFallsBackToOneTheSystemGrants) {
    FreshStart();
    engine.tt.allocate = RefuseOver4MiB;
    PlatformUseScript(
        "INFO max_memory 367001600\r\nSTART 15\r\nINFO max_node 2000\r\n"
        "TURN 7,7\r\nTURN 9,9\r\nYXHASHCLEAR\r\nINFO max_memory 9223372036854775807\r\n");
    ProtocolLoop();
    const std::vector<std::string> lines = Lines(PlatformScriptOutput());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "OK");
    // 293 MiB halved down to what is granted: 2344 KiB (the next half up,
    // 4688 KiB, is refused).
    EXPECT_EQ(lines[1], "MESSAGE the transposition table of 300032 KiB could not be allocated; "
                        "it has 2344 KiB");
    // The last limit's 16 GiB halves down to 4 MiB exactly.
    EXPECT_EQ(TableBytes(engine.tt), size_t{4} << 20);
    EXPECT_EQ(CountMatches(lines, "MESSAGE the transposition table .*"), 2u)
        << "once for each limit, not again at every move or clear";
    EXPECT_EQ(lines.back(), "MESSAGE the transposition table of 16777216 KiB could not be "
                            "allocated; it has 4096 KiB");
    EXPECT_EQ(CountMatches(lines, "\\d+,\\d+"), 2u);
}

// A large block whose pages the system hands over slowly: laying out a
// table over 40 MiB takes 700 ms of the scripted clock.
constexpr uint32_t SlowLayoutMs = 700;
void* SlowOver40MiB(size_t count, size_t size) {
    if (count * size > (size_t{40} << 20))
        scripted.tick += SlowLayoutMs;
    return std::calloc(count, size);
}

// A manager sends INFO max_memory just before the first move request and
// times the move from the request: the time the table took to be laid out
// for the new limit is part of that move's turn, and the reply still comes
// within it.
TEST(PlusLimits, ATableLaidOutBeforeAMoveCountsInItsTurn) {
    FreshStart();
    engine.tt.allocate = SlowOver40MiB;
    PlatformUseScript("START 15\r\nINFO timeout_turn 1000\r\nINFO max_memory 104857600\r\n" +
                      SearchedRequest);
    scripted.tickStep = MsPerTickRead;
    const uint32_t begun = scripted.tick;
    ProtocolLoop();
    const std::vector<std::string> lines = Lines(PlatformScriptOutput());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(RegexMatch(lines.back(), "\\d+,\\d+")) << lines.back();
    EXPECT_GT(TableBytes(engine.tt), size_t{40} << 20) << "the slow layout happened";
    const uint32_t spent = scripted.tick - begun;
    EXPECT_GT(spent, SlowLayoutMs);
    EXPECT_LE(spent, 1000u) << "the layout and the search within the turn";
}

// The clock checks at a node rate the test sets: the scripted clock moves
// `nodesPerMs` nodes apart. Whatever the rate, the budget ends within 3 ms
// of its hard limit (readings at most 2 ms apart, and the millisecond of the
// counter); on a clock that stands still it is read every MaxClockInterval
// nodes.
TEST(PlusLimits, TheClockIsReadByElapsedTimeWhateverTheNodeRate) {
    const struct {
        const char* name;
        uint64_t nodesPerMs;
    } rates[] = {
        {"a node a millisecond", 1}, {"eight searches a core", 20},     {"a slow core", 300},
        {"one search a core", 2000}, {"faster than the checks", 50000},
    };
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.name);
        FreshStart();
        SearchBudget budget;
        budget.plan.timed = true;
        budget.plan.maximumMs = 100;
        StartBudget(budget);
        while (!CountNode(budget)) {
            if (budget.nodes % rate.nodesPerMs == 0)
                ++scripted.tick;
            ASSERT_LT(budget.nodes, 100000000u);
        }
        const uint64_t msSpent = budget.nodes / rate.nodesPerMs;
        EXPECT_GE(msSpent, 100u);
        EXPECT_LE(msSpent, 103u) << budget.nodes << " nodes";
    }
    FreshStart();
    SearchBudget still;
    still.plan.timed = true;
    still.plan.maximumMs = 100;
    StartBudget(still);
    scripted.tickStep = 0;
    for (int i = 0; i < 100000; ++i)
        ASSERT_FALSE(CountNode(still));
    EXPECT_EQ(still.clock.interval, MaxClockInterval);
}

// YXSTOP during YXNBEST ends the whole n-best, not only the move being
// searched: the NBEST lines found so far stay, and the answer is the first
// of them.
TEST(PlusLimits, AStopEndsTheWholeNBest) {
    const std::string out = Converse({{ScriptWhenIdle, LongTurn},
                                      {0, SearchedRequest + "YXSTOP\r\nYXNBEST 3\r\n"},
                                      {300, "YXSTOP\r\n"},
                                      {ScriptWhenIdle, "ABOUT\r\n"}});
    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 5u) << out;
    EXPECT_EQ(lines[0], "OK");
    EXPECT_TRUE(RegexMatch(lines[2], "\\d+,\\d+"));
    std::vector<std::string> first;
    ASSERT_TRUE(RegexMatch(lines[3], "MESSAGE NBEST 1 (\\d+,\\d+) depth .*", &first)) << lines[3];
    const size_t nbest = CountMatches(lines, "MESSAGE NBEST \\d .*");
    EXPECT_GE(nbest, 1u);
    EXPECT_LE(nbest, 2u) << "the stop came during the first or second move";
    EXPECT_EQ(lines[3 + nbest], first[1]);
    EXPECT_EQ(lines[4 + nbest], AboutText);
    EXPECT_EQ(lines.size(), 5 + nbest);
}

// A GUI that asked for details hears the report line while the engine
// thinks: after every finished iteration, and at least every
// ReportIntervalMs between them (with the depth in progress); the last one
// is the line before the move. In a tournament only that last line comes.
TEST(PlusLimits, ReportsWhileThinkingOnlyForAGui) {
    const std::string report("MESSAGE depth (\\d+)-\\d+ ev .* tm (\\d+) pv( \\d+,\\d+)+");
    const auto depthOf = [&](const std::string& line) {
        std::vector<std::string> m;
        return RegexMatch(line, report, &m) ? std::stoi(m[1]) : -1;
    };
    for (const char* gameType : {"1", "2"}) {
        SCOPED_TRACE(gameType);
        const bool gui = std::string(gameType) == "1";
        const std::string out =
            Converse({{ScriptWhenIdle, std::string("INFO show_detail 1\r\nINFO game_type ") +
                                           gameType + "\r\n" + LongTurn},
                      {0, SearchedRequest},
                      {2500, "YXSTOP\r\n"}});
        std::vector<std::string> lines;
        for (const std::string& line : Lines(out))
            if (!line.starts_with("MESSAGE REALTIME BEST "))
                lines.push_back(line);
        ASSERT_GE(lines.size(), 3u) << out;
        EXPECT_TRUE(RegexMatch(lines.back(), "\\d+,\\d+"));
        const std::vector<std::string> reports(lines.begin() + 1, lines.end() - 1);
        if (!gui) {
            EXPECT_EQ(reports.size(), 1u) << out;
            continue;
        }
        std::vector<std::string> final;
        ASSERT_TRUE(RegexMatch(reports.back(), report, &final)) << reports.back();
        const int lastCompleted = std::stoi(final[1]);
        int lastDepth = 0;
        int64_t lastMs = 0;
        bool inProgress = false;
        for (size_t i = 0; i < reports.size(); ++i) {
            const std::string& line = reports[i];
            std::vector<std::string> m;
            ASSERT_TRUE(RegexMatch(line, report, &m)) << line;
            const int depth = std::stoi(m[1]);
            const int64_t ms = std::stoll(m[2]);
            // The line before the move has the last depth completed.
            if (i + 1 < reports.size()) {
                EXPECT_GE(depth, lastDepth) << line;
            }
            EXPECT_LE(ms - lastMs, ReportIntervalMs + 3) << line;
            // A line of the depth in progress: deeper than the last depth
            // completed, or followed (before the last line) by another of its
            // depth, the one that completes it.
            inProgress = inProgress || (i + 1 < reports.size() && depth > lastCompleted) ||
                         (i + 2 < reports.size() && depthOf(reports[i + 1]) == depth);
            lastDepth = depth;
            lastMs = ms;
        }
        EXPECT_GE(reports.size(), 6u) << "a line for each iteration";
        EXPECT_TRUE(inProgress) << "a line with the depth in progress: " << out;
        EXPECT_GE(lastMs, 2400) << "the search ran until the stop";
    }
}

} // namespace
} // namespace plus
