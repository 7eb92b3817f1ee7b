// Plus's transcripts played in-process on the scripted platform, with the
// reader thread reading ahead as in the real binary: a piece after "~ N"
// arrives once the scripted clock has moved N ms, which a search does as it
// reads the clock. The same files run against the binary under CTest (e2e).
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

TEST_P(PlusTranscript, ReplaysInProcess) {
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    std::ostringstream text;
    text << file.rdbuf();
    Transcript transcript;
    std::string error;
    ASSERT_TRUE(ParseTranscript(text.str(), transcript, error)) << error;

    FreshStart();
    PlatformUseScriptChunks(InputPieces(transcript));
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
