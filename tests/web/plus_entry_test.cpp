// The web page's entry point over Zelvora Plus. Fed one line at a time, it
// must answer as the native engine answers the same lines (the transcripts
// pin that down, stone blocks included, which Plus reads to their DONE in one
// go). While it thinks it pauses for its host; a host without threads hands
// over a stop in such a pause and takes the lines written so far, as the
// page's worker does. Here the test is the host: its pause runs at every
// clock check of the search (no time between pauses), so what happens
// depends on node counts alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../common/regex_checks.h"
#include "common/host_queue.h"
#include "common/platform.h"
#include "engine_entry.h"
#include "entry_fixtures.h"
#include "plus/commands.h"
#include "plus/protocol.h"
#include "transcript.h"

namespace {

std::string TranscriptPath(const char* name) {
    return std::string(ZELVORA_TEST_DATA) + "/plus/transcripts/" + name + ".txt";
}

class PlusEntryTranscriptTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlusEntryTranscriptTest, AnswersAsTheNativeEngine) {
    ReplayThroughEntry(TranscriptPath(GetParam()), [](const std::string& line) {
        return plus::SplitCommand(line).word == "END";
    });
}

// Every Plus transcript of whole lines sent after the replies (stop.txt and
// end_during_search.txt send during a search: the pause tests below do that).
INSTANTIATE_TEST_SUITE_P(Files, PlusEntryTranscriptTest,
                         ::testing::Values("board", "gui_session", "info", "start", "swap2",
                                           "takeback", "turn_play", "unknown", "yixin_commands"));

// The test as the host: at each pause it may hand over a line and takes
// the output written so far.
struct Host {
    int pauses = 0;
    std::string taken;
    std::function<void(int pause)> act;
};

Host host;

void HostPause() {
    ++host.pauses;
    if (host.act)
        host.act(host.pauses);
    host.taken += ZelvoraTakeOutput();
}

// A fresh engine paused at every clock check, on a position with a long
// search ahead; `act` runs at each pause.
void StartPausedEngine(std::function<void(int)> act) {
    ZelvoraRestart();
    PlatformSetHostPause(HostPause);
    hostQueue.pauseIntervalMs = 0;
    host = Host{};
    host.act = std::move(act);
    EXPECT_EQ(ZelvoraCommand("START 15"), std::string("OK\r\n"));
    for (const char* line :
         {"INFO timeout_turn 600000", "INFO max_node 300000", "BOARD", "7,7,2", "8,8,1", "8,7,2"})
        EXPECT_EQ(ZelvoraCommand(line), std::string()) << line;
}

uint64_t ReportedNodes(const std::string& output) {
    std::vector<std::string> match;
    if (!RegexSearch(output, "MESSAGE depth \\S+ ev .* n (\\d+) n/s", &match))
        return 0;
    return std::stoull(match[1]);
}

const char* const moveLine = "(^|\r\n)\\d+,\\d+\r\n";

// A stop handed over in a pause ends the search there with a move; other
// lines wait for the move, and END ends the engine without one.
TEST(PlusEntryPauses, LinesHandedOverWhileThinking) {
    struct Case {
        const char* name;
        const char* line; // handed over at the third pause
        bool moves;
        bool ended;
        std::string after; // the output after the move, if any
    };
    const Case cases[] = {
        {"YXSTOP ends the search", "YXSTOP", true, false, ""},
        {"STOP in lower case too", "stop", true, false, ""},
        {"another command waits for the move", "ABOUT", true, false,
         std::string(plus::AboutText) + "\r\n"},
        {"END ends the engine without a move", "END", false, true, ""},
    };
    for (const Case& c : cases) {
        StartPausedEngine([&](int pause) {
            if (pause == 3)
                ZelvoraInterrupt(c.line);
        });
        const std::string reply = ZelvoraCommand("DONE");
        const std::string output = host.taken + reply;
        EXPECT_EQ(ZelvoraEnded(), c.ended ? 1 : 0) << c.name;
        EXPECT_EQ(RegexSearch(output, moveLine), c.moves) << c.name << ": " << output;
        if (!c.moves)
            continue;
        const std::string& after = c.after;
        ASSERT_GE(output.size(), after.size()) << c.name;
        EXPECT_EQ(output.substr(output.size() - after.size()), after) << c.name;
        EXPECT_TRUE(RegexSearch(output.substr(0, output.size() - after.size()), "\\d+,\\d+\r\n$"))
            << c.name << ": " << output;
        // Three pauses are some 3000 nodes, the budget a hundred times that.
        const uint64_t nodes = ReportedNodes(output);
        EXPECT_EQ(nodes > 0 && nodes < 10000, after.empty()) << c.name << ": " << output;
    }
}

// What the host takes in the pauses is left out of the command's answer:
// together they are what an engine that never pauses writes, in order.
TEST(PlusEntryPauses, OutputTakenWhileThinkingIsNotRepeated) {
    const char* lines[] = {"START 15",
                           "INFO timeout_turn 600000",
                           "INFO max_node 200000",
                           "INFO show_detail 1",
                           "BOARD",
                           "7,7,2",
                           "8,8,1",
                           "8,7,2",
                           "DONE",
                           "YXNBEST 2"};
    // The time fields are the clock's, and so is the number of report lines
    // written while thinking (one at least every 500 ms); everything else must
    // match.
    const auto withoutTimes = [](const std::string& text) {
        const std::string reports = RegexReplace(text, "MESSAGE depth [^\r]*\r\n", "");
        return RegexReplace(reports, " n/s \\d+ tm \\d+", "");
    };
    ZelvoraRestart();
    std::string unpaused;
    for (const char* line : lines)
        unpaused += ZelvoraCommand(line);

    ZelvoraRestart();
    PlatformSetHostPause(HostPause);
    hostQueue.pauseIntervalMs = 0;
    host = Host{};
    std::string answers;
    bool tookLines = false;
    for (const char* line : lines) {
        const std::string reply = ZelvoraCommand(line);
        tookLines = tookLines || host.taken.find("MESSAGE REALTIME BEST") != std::string::npos;
        answers += host.taken + reply;
        host.taken.clear();
    }
    EXPECT_GT(host.pauses, 100);
    EXPECT_TRUE(tookLines) << "no line came out while the engine thought";
    EXPECT_EQ(withoutTimes(answers), withoutTimes(unpaused));
    EXPECT_NE(unpaused.find("MESSAGE NBEST 2 "), std::string::npos) << unpaused;
}

// The host hands a stone block over line by line; the engine reads it whole
// at its DONE, whatever the letter case, and a command that begins no block
// is answered at once.
TEST(PlusEntry, StoneBlocksWaitForTheirDone) {
    struct Exchange {
        const char* send;
        const char* reply; // a regular expression
    };
    const Exchange exchanges[] = {
        {"START 15", "OK\r\n"},
        {"INFO max_node 5000", ""},
        {"yxboard", ""},
        {"7,7,1", ""},
        {"8,7,1", ""},
        {"9,7,1", ""},
        {"10,7,1", ""},
        {"done", ""},
        {"YXNBEST 1", "MESSAGE NBEST 1 (6|11),7 depth .*\r\n(6|11),7\r\n"},
        {"BOARD", ""},
        {"0,0,1", ""},
        {"ENDS", ""},
        {"DONE", "ERROR bad board: not a stone of the board: \"ENDS\"\r\n"},
        {"ABOUT", "name=.*\r\n"},
        {"TAKEBACK 7,7", "OK\r\n"},
        {"yxboard", ""},
        {"0,0,1", ""},
    };
    ZelvoraRestart();
    for (const Exchange& exchange : exchanges) {
        const std::string reply = ZelvoraCommand(exchange.send);
        EXPECT_TRUE(RegexMatch(reply, exchange.reply))
            << exchange.send << " answered \"" << reply << "\"";
        EXPECT_EQ(ZelvoraEnded(), 0) << exchange.send;
    }
    // END inside a block ends the engine at once, without waiting for DONE.
    EXPECT_EQ(ZelvoraCommand("end"), std::string());
    EXPECT_EQ(ZelvoraEnded(), 1);
}

} // namespace
