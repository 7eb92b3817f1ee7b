// The web page's entry point over the classic engine: fed one line at a time,
// it must answer exactly as the native engine answers the same lines over its
// pipes, which the transcripts pin down.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_entry.h"
#include "transcript.h"

namespace {

std::string ReadTranscriptFile(const std::string& name) {
    std::ifstream file(std::string(ZELVORA_TEST_DATA) + "/transcripts/classic/" + name + ".txt",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines a transcript sends, when it sends nothing but whole lines ended by
// CR LF, one at a time: what a host of the entry point can say. False for a
// transcript about pieces, bare CRs or the end of input.
bool WholeLines(const Transcript& transcript, std::vector<std::string>& lines) {
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::PieceEnd)
            return false;
        if (step.kind != TranscriptStep::Send)
            continue;
        const std::string& bytes = step.bytes;
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            return false;
        const std::string text = bytes.substr(0, bytes.size() - 2);
        if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos)
            return false;
        lines.push_back(text);
    }
    return !transcript.stdoutClosed && transcript.expectedExit == 0;
}

class EntryTranscriptTest : public ::testing::TestWithParam<const char*> {};

// Every transcript made of whole lines, the searches included (their replies
// are checked for a legal move, whatever the clock).
TEST_P(EntryTranscriptTest, AnswersAsTheNativeEngine) {
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(ReadTranscriptFile(GetParam()), transcript, error)) << error;
    std::vector<std::string> lines;
    ASSERT_TRUE(WholeLines(transcript, lines)) << GetParam() << " sends more than whole lines";

    ZelvoraRestart();
    std::string output;
    bool sawEnd = false;
    for (const std::string& line : lines) {
        output += ZelvoraCommand(line.c_str());
        sawEnd = sawEnd || line == "END";
        EXPECT_EQ(ZelvoraEnded(), sawEnd ? 1 : 0) << "after " << line;
    }
    std::string report;
    EXPECT_TRUE(CheckOutput(transcript, output, report)) << report;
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
