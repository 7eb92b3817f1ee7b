// The protocol transcripts, played in-process through the scripted platform:
// each piece is one read, and the clock moves a millisecond per reading so
// that searches end. The same files run against the real binary under CTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/protocol.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "transcript.h"

namespace classic {

namespace {

std::vector<std::string> TranscriptFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZELVORA_TEST_DATA) +
                                                                 "/classic/transcripts"))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class TranscriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TranscriptTest, ReplaysInProcess) {
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    std::ostringstream text;
    text << file.rdbuf();
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text.str(), transcript, error)) << error;

    StartUp();
    PlatformUseScriptChunks(InputPieces(transcript));
    scripted.tickStep = 1;
    EXPECT_EQ(ProtocolLoop(), transcript.expectedExit);
    std::string report;
    if (!transcript.stdoutClosed) {
        EXPECT_TRUE(CheckOutput(transcript, PlatformScriptOutput(), report)) << report;
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, TranscriptTest, ::testing::ValuesIn(TranscriptFiles()), CaseName);

// The checker's own rules: a wrong reply, a missing one, an extra one, a move
// on an occupied cell and a malformed move are all caught.
TEST(TranscriptFormat, CheckOutputCatchesEveryKindOfMismatch) {
    const char* text = "> START 20\n< OK\n> BOARD\n> 3,4,1\n> DONE\n<? move\n";
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text, transcript, error)) << error;
    const struct {
        const char* output;
        bool matches;
    } cases[] = {
        {"OK\r\n9,9\r\n", true},
        {"OK\r\n0,0\r\n", true},
        {"OK\r\n19,19\r\n", true},
        {"OK\r\n3,4\r\n", false},
        {"OK\r\n20,1\r\n", false},
        {"OK\r\n09,9\r\n", false},
        {"OK\r\n9,9\n", false},
        {"OK\r\n9, 9\r\n", false},
        {"OK\r\n-1,2\r\n", false},
        {"OK\r\n", false},
        {"OK\n9,9\r\n", false},
        {"OK\r\n9,9\r\nOK\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string report;
        EXPECT_EQ(CheckOutput(transcript, c.output, report), c.matches) << Escape(c.output);
        if (!c.matches) {
            EXPECT_NE(report.find("actual output"), std::string::npos) << report;
        }
    }
}

TEST(TranscriptFormat, EscapesAndPieces) {
    const char* text = "# comment\n\n>> A\\r\\n\\0\\x7F\\s\\\\\n~\n>* 3 ab\n>\n> x\n<? move\n"
                       "!exit 3\r\n";
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text, transcript, error)) << error;
    EXPECT_EQ(transcript.expectedExit, 3);
    using namespace std::string_literals;
    EXPECT_EQ(InputPieces(transcript),
              (std::vector<std::string>{"A\r\n\0\x7F \\"s, "ababab\r\nx\r\n"}));
    EXPECT_EQ(Escape("A\r\n\0\x7F \\\t\xff"s), "A\\r\\n\\0\\x7F \\\\\\t\\xFF");

    for (const char* bad :
         {"? what", ">x", "> \\q", "> \\x4", ">* many x", "!exit", "!stdout-closed\n< OK"}) {
        EXPECT_FALSE(ParseTranscript(bad, transcript, error)) << bad;
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

// Lines matched by a pattern: one line for "<~", any number for "<*"; the
// whole line must match, and what follows is checked as before.
TEST(TranscriptFormat, PatternLines) {
    const char* text = "> START 15\n< OK\n> TURN 7,7\n<* MESSAGE REALTIME BEST \\d+,\\d+\n"
                       "<~ MESSAGE depth \\d+ .*\n<? move\n";
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text, transcript, error)) << error;
    const struct {
        const char* output;
        bool matches;
    } cases[] = {
        {"OK\r\nMESSAGE depth 3 ev 0\r\n8,8\r\n", true},
        {"OK\r\nMESSAGE REALTIME BEST 1,2\r\nMESSAGE REALTIME BEST 3,4\r\n"
         "MESSAGE depth 3 ev 0\r\n8,8\r\n",
         true},
        {"OK\r\nMESSAGE REALTIME BEST 1,2\r\n8,8\r\n", false},
        {"OK\r\nMESSAGE depth x\r\n8,8\r\n", false},
        {"OK\r\nMESSAGE depth 3 ev 0\n8,8\r\n", false},
        {"OK\r\nMESSAGE depth 3 ev 0\r\n7,7\r\n", false},
        {"OK\r\nXMESSAGE depth 3 ev 0\r\n8,8\r\n", false},
    };
    for (const auto& c : cases) {
        std::string report;
        EXPECT_EQ(CheckOutput(transcript, c.output, report), c.matches) << Escape(c.output);
    }
    EXPECT_FALSE(ParseTranscript("<~ (unclosed", transcript, error));
}

// The pause before each piece: none for the first, -1 after a plain "~", N
// after "~ N"; a boundary with nothing after it makes no piece.
TEST(TranscriptFormat, PiecePauses) {
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript("> A\n~\n> B\n~ 250\n> C\n~ 0\n", transcript, error)) << error;
    EXPECT_EQ(InputPieces(transcript).size(), 3u);
    EXPECT_EQ(PiecePauses(transcript), (std::vector<int>{-1, -1, 250}));
    ASSERT_TRUE(ParseTranscript("> A\n~ 5\n> B\n", transcript, error)) << error;
    EXPECT_EQ(PiecePauses(transcript), (std::vector<int>{-1, 5}));
    for (const char* bad : {"~ x", "~ -3", "~  "})
        EXPECT_FALSE(ParseTranscript(bad, transcript, error)) << bad;
}

} // namespace

} // namespace classic
