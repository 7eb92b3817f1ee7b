// Plus's protocol around a running search, on the scripted platform with its
// injected clock: a stop that comes during a search, END during a search,
// commands queued behind a search, live reports only where a GUI asked for
// them, a takeback that leaves the engine where a fresh set-up would, and the
// notice of a rule bit the engine does not play.
#include <gtest/gtest.h>

#include <algorithm>

#include "../common/regex_checks.h"
#include "plus/commands.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

// A number of a MESSAGE line of the search report: " n " the nodes,
// " tm " the milliseconds.
uint64_t ReportedField(const std::string& line, const char* field) {
    std::vector<std::string> m;
    EXPECT_TRUE(RegexSearch(line, std::string(" ") + field + " (\\d+) ", &m)) << line;
    return m.empty() ? 0 : std::stoull(m[1]);
}

constexpr const char* LongTurn = "START 15\r\nINFO timeout_turn 600000\r\nINFO timeout_match 0\r\n";

// A stop 200 ms into a ten-minute turn: the search ends there, with the best
// move so far played and answered; its time shows that it did not end before
// the stop, and its node count that it ended soon after (a clock reading at
// most every MaxClockInterval nodes on a clock that moves a millisecond a
// reading; the search reads it between iterations too).
TEST(PlusSearchProtocol, StopAnswersAtOnceWithTheBestMoveSoFar) {
    for (const char* stop : {"YXSTOP\r\n", "yxstop\r\n", "STOP\r\n"}) {
        SCOPED_TRACE(stop);
        const std::string out =
            Converse({{ScriptWhenIdle, LongTurn}, {0, SearchedRequest}, {200, stop}});
        const std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        EXPECT_EQ(lines[0], "OK");
        EXPECT_TRUE(lines[1].starts_with("MESSAGE depth ")) << lines[1];
        EXPECT_EQ(engine.board.moveCount, SearchedRequestStones + 1);
        EXPECT_EQ(SquareName(engine.board.history[SearchedRequestStones]), lines[2]);
        EXPECT_GE(ReportedField(lines[1], "tm"), 200u) << "stopped before the stop came";
        const uint64_t nodes = ReportedField(lines[1], "n");
        // The reader thread acts when it is scheduled: allow it a few
        // thousand more readings, against 600000 for the turn limit.
        EXPECT_LT(nodes, 5000 * MaxClockInterval) << "the stop did not end the search";
    }
}

// END during a search: no answer, exit code 0, nothing read after it acted on.
TEST(PlusSearchProtocol, EndDuringASearchEndsWithoutAnAnswer) {
    int code = -1;
    const std::string out = Converse(
        {{ScriptWhenIdle, LongTurn}, {0, SearchedRequest}, {100, "END\r\nABOUT\r\nTURN 1,1\r\n"}},
        &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "OK\r\n");
    EXPECT_EQ(engine.board.moveCount, SearchedRequestStones) << "no move was played";
}

// Commands that come during a search wait for the move and are answered in
// order; a stop that came before the search began does not cut it short.
TEST(PlusSearchProtocol, CommandsDuringASearchComeAfterTheMoveInOrder) {
    const std::string out = Converse(
        {{ScriptWhenIdle, "START 15\r\nINFO max_node 30000\r\nYXSTOP\r\n" + SearchedRequest},
         {10, "ABOUT\r\nTURN 0,0\r\nFOO\r\n"}});
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 7u) << out;
    EXPECT_EQ(ReportedField(lines[1], "n"), 30000u) << "the early stop cut the search";
    EXPECT_TRUE(RegexMatch(lines[2], "\\d+,\\d+"));
    EXPECT_EQ(lines[3], AboutText);
    EXPECT_TRUE(lines[4].starts_with("MESSAGE depth ")) << lines[4];
    EXPECT_TRUE(RegexMatch(lines[5], "\\d+,\\d+"));
    EXPECT_EQ(lines[6], "UNKNOWN FOO");
}

// MESSAGE REALTIME lines: only once a GUI asked for details, and never in a
// tournament game.
TEST(PlusSearchProtocol, LiveReportsOnlyForAGuiOutsideTournaments) {
    const struct {
        const char* setup;
        bool live;
    } cases[] = {
        {"", false},
        {"INFO show_detail 1\r\n", true},
        {"yxshowinfo\r\n", true},
        {"INFO show_detail 1\r\nINFO show_detail 0\r\n", false},
        {"INFO show_detail 1\r\nINFO game_type 2\r\n", false},
        {"yxshowinfo\r\nINFO game_type 3\r\n", false},
        {"INFO game_type 1\r\nINFO show_detail 1\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        const std::string script =
            std::string(c.setup) + "START 15\r\nINFO max_node 20000\r\nTURN 7,7\r\n";
        const std::string out = Converse(script);
        const bool live = RegexSearch(out, "MESSAGE REALTIME BEST \\d+,\\d+");
        EXPECT_EQ(live, c.live) << out;
        // Whatever else: one MESSAGE line of the search before the move, and
        // no other kind of line.
        for (const std::string& line : Lines(out))
            EXPECT_TRUE(line == "OK" || line.starts_with("MESSAGE ") ||
                        RegexMatch(line, "\\d+,\\d+"))
                << line;
    }
}

// Taking stones back leaves the board, and the search on it, exactly as the
// same position set up fresh: same move, depth, value, nodes and line. The
// stones go back from the middle of the game and from its end.
TEST(PlusSearchProtocol, TakebackThenSearchEqualsAFreshSetUp) {
    const std::string played =
        "START 15\r\nINFO max_node 20000\r\nTURN 7,7\r\nTURN 8,6\r\nTURN 9,9\r\n";
    std::vector<std::string> lines = Lines(Converse(played));
    ASSERT_EQ(lines.size(), 7u);
    const std::string first = lines[2];
    const std::string second = lines[4];
    const std::string third = lines[6];

    // Left: Black 7,7 and 8,6, White's second stone; White to move.
    const std::string takenBack = played + "TAKEBACK 9,9\r\nTAKEBACK " + third + "\r\nTAKEBACK " +
                                  first + "\r\nYXHASHCLEAR\r\nYXNBEST 1\r\n";
    lines = Lines(Converse(takenBack));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[7], "OK");
    EXPECT_EQ(lines[8], "OK");
    EXPECT_EQ(lines[9], "OK");
    const std::vector<std::string> afterTakeback(lines.begin() + 10, lines.end());
    const Board board = engine.board;

    const std::string fresh = "START 15\r\nINFO max_node 20000\r\nYXBOARD\r\n7,7,2\r\n8,6,2\r\n" +
                              second + ",1\r\nDONE\r\nYXNBEST 1\r\n";
    lines = Lines(Converse(fresh));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), afterTakeback);
    EXPECT_EQ(engine.board.hash, board.hash);
    EXPECT_EQ(engine.board.moveCount, 3);
    EXPECT_EQ(board.moveCount, 3);
    EXPECT_EQ(engine.board.toMove, board.toMove);
    EXPECT_EQ(engine.board.cell, board.cell);
    EXPECT_EQ(engine.board.candidates, board.candidates);
    EXPECT_EQ(engine.board.classCount, board.classCount);
    EXPECT_EQ(engine.board.scoreSum, board.scoreSum);
    EXPECT_EQ(engine.board.pattern, board.pattern);
    EXPECT_EQ(engine.board.lineKey, board.lineKey);
}

// YXNBEST: n distinct moves on empty cells, the first of them the answer,
// none played; also where the first is a forced win (a five, a win by fours
// or by threats), which the later searches must leave out like any other.
TEST(PlusSearchProtocol, NBestGivesDistinctMovesAndPlaysNone) {
    const struct {
        const char* name;
        const char* stones;
    } cases[] = {
        {"an opening", "7,7,2\r\n8,8,1\r\n6,6,2\r\n"},
        {"a five to make", "3,3,1\r\n4,3,1\r\n5,3,1\r\n6,3,1\r\n9,9,2\r\n10,9,2\r\n"
                           "11,11,2\r\n12,12,2\r\n"},
        {"a win by fours", "3,3,1\r\n4,3,1\r\n5,3,1\r\n6,4,1\r\n6,5,1\r\n6,6,1\r\n2,3,2\r\n"
                           "6,7,2\r\n0,14,2\r\n14,14,2\r\n14,0,2\r\n10,12,2\r\n"},
        {"a win by threats", "6,6,1\r\n7,6,1\r\n6,7,1\r\n7,7,1\r\n0,0,2\r\n14,0,2\r\n"
                             "0,14,2\r\n14,14,2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines =
            Lines(Converse(std::string("START 15\r\nINFO max_node 20000\r\nYXBOARD\r\n") +
                           c.stones + "DONE\r\nYXNBEST 4\r\n"));
        ASSERT_EQ(lines.size(), 6u);
        std::vector<std::string> moves;
        const std::string nbest = "MESSAGE NBEST (\\d) (\\d+,\\d+) depth .*";
        for (int rank = 1; rank <= 4; ++rank) {
            std::vector<std::string> m;
            ASSERT_TRUE(RegexMatch(lines[static_cast<size_t>(rank)], nbest, &m))
                << lines[static_cast<size_t>(rank)];
            EXPECT_EQ(m[1], std::to_string(rank));
            EXPECT_EQ(std::count(moves.begin(), moves.end(), m[2]), 0) << m[2];
            moves.push_back(m[2]);
            std::vector<int64_t> xy;
            ASSERT_TRUE(ParseNumbers(m[2], xy));
            EXPECT_TRUE(IsEmpty(engine.board,
                                MakeSquare(static_cast<int>(xy[0]), static_cast<int>(xy[1]))));
        }
        EXPECT_EQ(lines[5], moves[0]);
    }
}

// A rule with the continuous game's bit, which the engine does not play: it
// is said once, in a MESSAGE just before the next move's report, and never
// again; the rules the engine plays say nothing.
TEST(PlusSearchProtocol, AContinuousGameIsSaidOnceBeforeTheNextMove) {
    const char* continuous =
        "MESSAGE the continuous game (rule bit 2) is not supported: the game ends at the first "
        "five";
    const struct {
        int rule;
        const char* notice; // nullptr: none
    } cases[] = {
        {0, nullptr},    {1, nullptr},    {4, nullptr},  {8, nullptr},
        {2, continuous}, {6, continuous}, {12, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<std::string> lines = Lines(
            Converse("START 15\r\nINFO max_node 2000\r\nINFO rule " + std::to_string(c.rule) +
                     "\r\nBEGIN\r\nINFO rule " + std::to_string(c.rule) + "\r\nTURN 8,8\r\n"));
        std::vector<std::string> messages;
        for (const std::string& line : lines)
            if (line.starts_with("MESSAGE ") && !line.starts_with("MESSAGE depth "))
                messages.push_back(line);
        if (c.notice == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.notice);
            EXPECT_EQ(lines[1], c.notice) << "before the first move's report";
        }
    }
}

} // namespace
} // namespace plus
