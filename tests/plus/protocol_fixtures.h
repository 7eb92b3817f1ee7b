// Conversations with Plus's protocol loop on the scripted platform, the
// input in chunks that arrive at scripted times, for the protocol tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "plus_fixtures.h"

namespace plus {

// Every clock reading moves the scripted clock this much.
constexpr uint32_t MsPerTickRead = 1;

// A move request on 15 x 15 that the engine answers by a search, for the
// tests of what happens during one: three stones, the engine's White to
// move (the reply to a lone stone comes from the opening table at once).
inline const std::string SearchedRequest = "BOARD\r\n7,7,2\r\n8,8,1\r\n8,7,2\r\nDONE\r\n";
constexpr int SearchedRequestStones = 3;

struct Timed {
    uint32_t delay; // ms after the chunk before arrived, or ScriptWhenIdle
    std::string bytes;
};

// Runs the chunks through a fresh engine's loop and returns its output.
inline std::string Converse(std::initializer_list<Timed> chunks, int* exitCode = nullptr) {
    FreshStart();
    std::vector<std::string> bytes;
    std::vector<uint32_t> delays;
    for (const Timed& c : chunks) {
        bytes.push_back(c.bytes);
        delays.push_back(c.delay);
    }
    PlatformUseScriptChunks(bytes);
    scripted.chunkDelays = delays;
    scripted.tickStep = MsPerTickRead;
    const int code = ProtocolLoop();
    if (exitCode != nullptr)
        *exitCode = code;
    return PlatformScriptOutput();
}

// The whole input at once, read when the engine first waits.
inline std::string Converse(const std::string& input) {
    return Converse({{ScriptWhenIdle, input}});
}

// The output's lines, without line ends.
inline std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitIntoLines(output))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace plus
