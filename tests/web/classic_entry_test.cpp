// The web page's entry point over the classic engine: fed one line at a time,
// it must answer exactly as the native engine answers the same lines over its
// pipes, which the transcripts pin down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_entry.h"
#include "entry_fixtures.h"
#include "transcript.h"

namespace {

class EntryTranscriptTest : public ::testing::TestWithParam<const char*> {};

// Every transcript made of whole lines, the searches included (their replies
// are checked for a legal move, whatever the clock).
TEST_P(EntryTranscriptTest, AnswersAsTheNativeEngine) {
    ReplayThroughEntry(std::string(ZELVORA_TEST_DATA) + "/classic/transcripts/" + GetParam() +
                           ".txt",
                       [](const std::string& line) { return line == "END"; });
}

INSTANTIATE_TEST_SUITE_P(Files, EntryTranscriptTest,
                         ::testing::Values("start", "begin_turn", "board", "board_empty",
                                           "board_mode", "info", "end", "missing_fields",
                                           "big_numbers"));

struct Exchange {
    const char* send;
    const char* reply;
};

// What a host may hand over besides a bare line: its own line end, or two
// lines at once; and a restart in the middle of a game.
TEST(ClassicEntry, LineEndsAndRestart) {
    const Exchange exchanges[] = {
        {"START 20\r\n", "OK\r\n"},
        {"TURN 10,10\n", "9,9\r\n"},
        {"START 20\nTURN 3,3", "OK\r\n4,4\r\n"},
        {"ABOUT\r", "name=\"Zelvora\", version=\"2012\", author=\"Vennick\", "
                    "country=\"Corvenia\"\r\n"},
        // The LF after the CR above belongs to that line end, and is no line.
        {"\nINFO timeout_turn 1000", ""},
        {"TUR", "UNKNOWN\r\n"},
    };
    ZelvoraRestart();
    for (const Exchange& exchange : exchanges)
        EXPECT_EQ(ZelvoraCommand(exchange.send), std::string(exchange.reply)) << exchange.send;

    // After END the engine is gone, until a restart brings a fresh one whose
    // board is empty again: the opening answer of a new game.
    EXPECT_EQ(ZelvoraCommand("END\nSTART 20"), std::string(""));
    EXPECT_EQ(ZelvoraEnded(), 1);
    EXPECT_EQ(ZelvoraCommand("START 20"), std::string(""));
    ZelvoraRestart();
    EXPECT_EQ(ZelvoraEnded(), 0);
    EXPECT_EQ(ZelvoraCommand("START 20"), std::string("OK\r\n"));
    EXPECT_EQ(ZelvoraCommand("TURN 3,3"), std::string("4,4\r\n"));
}

} // namespace
