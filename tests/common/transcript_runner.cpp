#include "transcript_runner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/platform.h"
#include "common/scripted.h"

std::vector<std::string> TranscriptFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string TranscriptTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

bool LoadTranscript(const std::string& path, Transcript& transcript) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParseTranscript(text.str(), transcript, error)) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    return true;
}

void ReplayTranscript(const std::string& path, const TranscriptEngine& engine,
                      const std::string& before) {
    Transcript transcript;
    if (!LoadTranscript(path, transcript))
        return;
    engine.startUp();
    std::vector<std::string> pieces = InputPieces(transcript);
    if (!pieces.empty())
        pieces.front().insert(0, before);
    PlatformUseScriptChunks(std::move(pieces));
    // A piece after "~" comes when the engine has done with everything
    // before it, as a manager sends it after the reply; after "~ N", N ms
    // after the piece before, while the engine may be at work. Without a
    // reader thread the delays are not looked at.
    for (const int pause : PiecePauses(transcript))
        scripted.chunkDelays.push_back(pause < 0 ? ScriptWhenIdle : static_cast<uint32_t>(pause));
    scripted.tickStep = 1;
    EXPECT_EQ(engine.protocolLoop(), transcript.expectedExit) << path;
    std::string report;
    if (!transcript.stdoutClosed) {
        EXPECT_TRUE(CheckOutput(transcript, PlatformScriptOutput(), report)) << path << "\n"
                                                                             << report;
    }
}
