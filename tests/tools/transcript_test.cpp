// The transcript format itself (tools/transcript.h), which the in-process
// runner and the end-to-end checker share: parsing, escapes, pieces and their
// pauses, and the output check with its move and pattern lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transcript.h"

namespace {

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
