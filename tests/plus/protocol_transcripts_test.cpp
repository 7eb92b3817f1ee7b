// Plus's transcripts played in-process on the scripted platform, with the
// reader thread reading ahead as in the real binary: a piece after "~ N"
// arrives once the scripted clock has moved N ms, which a search does as it
// reads the clock. The same files run against the binary under CTest (e2e).
// Each runs a second time with the search on four threads: the transcripts
// leave what a search finds to patterns ("<? move"), so the same lines must
// come, a legal move for every move asked, stops and ENDs included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plus_fixtures.h"
#include "transcript.h"

namespace plus {
namespace {

// The clock moves this much at every reading, so searches on a turn limit end.
constexpr uint32_t MsPerTickRead = 1;

std::vector<std::string> TranscriptFiles() {
    std::vector<std::string> files;
    for (const char* dir : {ZELVORA_PLUS_ENGINE_TRANSCRIPTS, ZELVORA_PLUS_PROTOCOL_TRANSCRIPTS})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class PlusTranscript : public ::testing::TestWithParam<std::string> {};

// Replays the transcript; `threads` above 1 goes before its first line as
// INFO thread_num, on a machine of as many hardware threads.
void Replay(const std::string& path, int threads) {
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text.str(), transcript, error)) << error;

    FreshStart();
    std::vector<std::string> pieces = InputPieces(transcript);
    if (threads > 1 && !pieces.empty())
        pieces.front().insert(0, "INFO thread_num " + std::to_string(threads) + "\r\n");
    PlatformUseScriptChunks(pieces);
    // A piece after "~" comes when the engine has done with everything
    // before it, as a manager sends it after the reply; after "~ N", N ms
    // after the piece before, while the engine may be at work.
    for (const int pause : PiecePauses(transcript))
        scripted.chunkDelays.push_back(pause < 0 ? ScriptWhenIdle : static_cast<uint32_t>(pause));
    scripted.tickStep = MsPerTickRead;
    EXPECT_EQ(ProtocolLoop(), transcript.expectedExit);
    std::string report;
    EXPECT_TRUE(CheckOutput(transcript, PlatformScriptOutput(), report)) << report;
}

TEST_P(PlusTranscript, ReplaysInProcess) {
    Replay(GetParam(), 1);
}

TEST_P(PlusTranscript, ReplaysOnFourThreads) {
    constexpr int Threads = 4;
    PlatformSetHardwareThreads(Threads);
    Replay(GetParam(), Threads);
    PlatformSetHardwareThreads(0);
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    const std::filesystem::path path(info.param);
    std::string name = path.parent_path().filename().string() + "_" + path.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, PlusTranscript, ::testing::ValuesIn(TranscriptFiles()), CaseName);

} // namespace
} // namespace plus
