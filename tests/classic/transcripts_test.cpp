// The classic engine's transcripts, played in-process through the scripted
// platform (tests/common/transcript_runner.h): each piece is one read, and
// the clock moves a millisecond per reading so that searches end. The same
// files run against the real binary under CTest (e2e.transcript.*).
#include <gtest/gtest.h>

#include <string>

#include "../common/transcript_runner.h"
#include "classic/protocol.h"

namespace classic {
namespace {

class TranscriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TranscriptTest, ReplaysInProcess) {
    ReplayTranscript(GetParam(), {StartUp, ProtocolLoop});
}

INSTANTIATE_TEST_SUITE_P(Files, TranscriptTest,
                         ::testing::ValuesIn(TranscriptFiles(std::string(ZELVORA_TEST_DATA) +
                                                             "/classic/transcripts")),
                         TranscriptTestName);

} // namespace
} // namespace classic
