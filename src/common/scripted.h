// The scripted mode, for tests, the bench and the tools: the input comes from
// a script in chunks, the replies are collected, and the tick counter moves
// only when told to. PlatformUseScript and PlatformUseScriptChunks switch to
// it; a test then sets the clock through `scripted`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/lines.h"

// A scripted chunk's delay: the chunk arrives when the engine waits for input
// with nothing queued (see ScriptedPlatform::chunkDelays).
constexpr uint32_t ScriptWhenIdle = UINT32_MAX;

struct ScriptedPlatform {
    InputChunks input; // one chunk per read
    std::string output;
    uint32_t tick = 0;
    uint32_t tickStep = 0; // added after every TickCount read
    // Reading ahead: chunk i arrives once the tick has moved chunkDelays[i]
    // ms past the arrival of the chunk before, so a test can have a command
    // come in while a search runs; when the engine waits for a line and
    // nothing is queued, the tick moves on to that arrival at once. A delay
    // of ScriptWhenIdle, and every chunk past the end of the list: the chunk
    // arrives only when the engine waits with nothing queued, the clock
    // unmoved, as a manager sends after the reply. Without a reader thread
    // the delays are not looked at.
    std::vector<uint32_t> chunkDelays;
    // Bounded work per command: once this many TickCount reads have been made
    // since the current line was handed out (0: never), the counter stands at
    // 2^31 - 1 ms past the tick of that line, the farthest a signed elapsed
    // time reaches, so every later clock check finds its time spent whatever
    // the turn limit. The next line brings the counter back. A search that
    // starts after that sees no time pass: what this bounds is the searches
    // that start before, and work measured from the line's own start.
    uint32_t tickReadsPerLine = 0;
    uint32_t lineTickReads = 0;
    uint32_t lineStartTick = 0;
    // Reading ahead, under the reader's lock: the reader waits for a
    // chunk's tick, and the tick at which the last chunk arrived.
    bool readerWaiting = false;
    uint32_t lastArrival = 0;
};

extern ScriptedPlatform scripted;

// The platform's procedures in scripted mode (see platform.h).
// One read: the next chunk, on a reader thread once it is due.
bool ScriptedChunk(std::string& chunk);
uint32_t ScriptedTick();
// A line has been handed out: the bound on clock reads starts again.
void ScriptedLineStarted();
// The reader starts: delays count from now.
void ScriptedReaderStarting();
void ScriptedWaitForInput(uint32_t milliseconds);
