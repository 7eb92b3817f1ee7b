// Plus's transcripts played in-process on the scripted platform
// (tests/common/transcript_runner.h), with the reader thread reading ahead as
// in the real binary: a piece after "~ N" arrives once the scripted clock has
// moved N ms, which a search does as it reads the clock. The same files run
// against the binary under CTest (e2e.plus.transcript.*). Each runs a second
// time with the search on four threads: the transcripts leave what a search
// finds to patterns ("<? move"), so the same lines must come, a legal move for
// every move asked, stops and ENDs included.
#include <gtest/gtest.h>

#include <string>

#include "../common/transcript_runner.h"
#include "common/platform.h"
#include "plus/protocol.h"

namespace plus {
namespace {

class PlusTranscript : public ::testing::TestWithParam<std::string> {};

TEST_P(PlusTranscript, ReplaysInProcess) {
    ReplayTranscript(GetParam(), {StartUp, ProtocolLoop});
}

TEST_P(PlusTranscript, ReplaysOnFourThreads) {
    constexpr int Threads = 4;
    PlatformSetHardwareThreads(Threads);
    ReplayTranscript(GetParam(), {StartUp, ProtocolLoop},
                     "INFO thread_num " + std::to_string(Threads) + "\r\n");
    PlatformSetHardwareThreads(0);
}

INSTANTIATE_TEST_SUITE_P(Files, PlusTranscript,
                         ::testing::ValuesIn(TranscriptFiles(ZELVORA_PLUS_TRANSCRIPTS)),
                         TranscriptTestName);

} // namespace
} // namespace plus
