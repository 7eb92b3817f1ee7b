// The platform's procedures: each looks at the mode once and hands over to
// that mode's file. What the modes share (the line splitter, the random
// source) lives here.
#include "common/platform.h"

#include <utility>

#include "common/host_queue.h"
#include "common/read_ahead.h"
#include "common/real_streams.h"
#include "common/scripted.h"
#include "common/splitmix.h"

Platform platform;

namespace {

int hardwareThreadsSet = 0; // a test's count; 0: the machine's

// One read of the input: a chunk of bytes, or false at the end of input.
bool ReadChunk(std::string& chunk) {
    switch (platform.mode) {
        case PlatformScripted: return ScriptedChunk(chunk);
        case PlatformQueued: return hostQueue.input.Take(chunk);
        case PlatformReal: break;
    }
    return SystemChunk(chunk);
}

bool NextInputLine(std::string& line) {
    for (;;) {
        if (platform.splitter.NextLine(line))
            return true;
        if (platform.inputEnded)
            return false;
        std::string chunk;
        if (!ReadChunk(chunk)) {
            platform.inputEnded = true;
            // Queued input that has run dry is only paused: a line begun
            // waits for the rest of it in the next hand-over.
            if (platform.mode == PlatformQueued)
                return false;
            return platform.splitter.FinalLine(line);
        }
        platform.splitter.Feed(chunk);
    }
}

// Every mode's record as new, then the mode and its seed.
void StartMode(PlatformMode mode, uint64_t seed) {
    platform = Platform{};
    scripted = ScriptedPlatform{};
    hostQueue = HostQueue{};
    platform.mode = mode;
    platform.randomState = seed;
}

} // namespace

bool ReadLine(std::string& line) {
    bool got = false;
    if (ReadingAhead()) {
        got = ReadAheadLine(line);
        if (!got)
            platform.inputEnded = true;
    } else {
        got = NextInputLine(line);
    }
    if (got && platform.mode == PlatformScripted)
        ScriptedLineStarted();
    return got;
}

void WriteLine(std::string_view text) {
    std::string reply;
    reply.reserve(text.size() + 2);
    reply.append(text);
    reply.append("\r\n");
    switch (platform.mode) {
        case PlatformScripted: scripted.output += reply; return;
        case PlatformQueued: hostQueue.output += reply; return;
        case PlatformReal: break;
    }
    // A failed write means the manager has gone; nothing is to be done.
    SystemWrite(reply);
}

uint32_t TickCount() {
    if (platform.mode == PlatformScripted)
        return ScriptedTick();
    return SystemTick();
}

void WaitForInput(uint32_t milliseconds) {
    if (platform.splitter.HasPending() || platform.inputEnded)
        return;
    switch (platform.mode) {
        case PlatformScripted: ScriptedWaitForInput(milliseconds); return;
        case PlatformQueued: return;
        case PlatformReal: break;
    }
    SystemWaitForInput(milliseconds);
}

void StartInputReader(InputFilter filter) {
    if (platform.mode == PlatformQueued) {
        hostQueue.filter = filter;
        return;
    }
    StopInputReader();
    const bool scriptedMode = platform.mode == PlatformScripted;
    if (scriptedMode)
        ScriptedReaderStarting();
    StartReadAhead(scriptedMode ? ScriptedChunk : SystemChunk, filter);
}

void StopInputReader() {
    hostQueue.filter = nullptr;
    StopReadAhead(platform.mode == PlatformScripted);
}

bool TakeInputRefusals(size_t& refused) {
    if (platform.mode == PlatformQueued)
        return HostQueueRefusalNotice(refused);
    return ReadingAhead() && TakeRefusalNotice(refused);
}

void PauseForHost() {
    if (platform.mode == PlatformQueued)
        HostQueuePause();
}

int HardwareThreads() {
    return hardwareThreadsSet > 0 ? hardwareThreadsSet : SystemHardwareThreads();
}

void* LargeBlock(size_t bytes) {
    return SystemLargeBlock(bytes);
}

void PlatformSetHardwareThreads(int count) {
    hardwareThreadsSet = count > 0 ? count : 0;
}

uint32_t RandomUpTo(uint32_t bound) {
    if (bound == UINT32_MAX)
        return static_cast<uint32_t>(SplitMix64(platform.randomState));
    // Rejection sampling keeps every value equally likely.
    const uint64_t range = static_cast<uint64_t>(bound) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    for (;;) {
        const uint64_t draw = SplitMix64(platform.randomState);
        if (draw < limit)
            return static_cast<uint32_t>(draw % range);
    }
}

void PlatformUseReal() {
    StartMode(PlatformReal, SystemPrepare());
}

void PlatformUseScriptChunks(std::vector<std::string> chunks) {
    StartMode(PlatformScripted, 0x5A17E11A5EEDull);
    scripted.input.chunks = std::move(chunks);
}

void PlatformUseScript(std::string_view input) {
    PlatformUseScriptChunks({std::string(input)});
}

const std::string& PlatformScriptOutput() {
    return scripted.output;
}

void PlatformUseQueued() {
    StartMode(PlatformQueued, SystemPrepare());
}

void PlatformQueueInput(std::string_view bytes) {
    if (platform.mode == PlatformQueued) {
        if (!HostQueueInput(bytes))
            return;
    } else {
        scripted.input.Append(std::string(bytes));
    }
    platform.inputEnded = false;
}

void PlatformSetHostPause(HostPause pause) {
    hostQueue.pause = pause;
    hostQueue.lastPause = SystemTick();
}

std::string PlatformTakeOutput() {
    std::string output;
    output.swap(platform.mode == PlatformQueued ? hostQueue.output : scripted.output);
    return output;
}
