#include "common/scripted.h"

#include "common/read_ahead.h"
#include "common/ticks.h"

ScriptedPlatform scripted;

namespace {

bool TickBefore(uint32_t tick, uint32_t due) {
    return SignedElapsedTicks(tick, due) < 0;
}

// Scripted reading ahead: waits until the next chunk is due, or until the
// engine waits for a line with none queued, when the clock moves on to the
// chunk's tick at once. False when the reader is to stop.
bool WaitForChunk(uint32_t delay) {
    std::unique_lock lock = LockWhileReadingAhead();
    const uint32_t due = scripted.lastArrival + delay;
    scripted.readerWaiting = true;
    while (!ReaderClosing() && (delay == ScriptWhenIdle || TickBefore(scripted.tick, due))) {
        if (EngineWaitsIdle()) {
            if (delay != ScriptWhenIdle)
                scripted.tick = due;
            break;
        }
        ReaderWait(lock);
    }
    scripted.readerWaiting = false;
    scripted.lastArrival = scripted.tick;
    return !ReaderClosing();
}

} // namespace

bool ScriptedChunk(std::string& chunk) {
    InputChunks& input = scripted.input;
    if (input.next >= input.chunks.size())
        return false;
    if (ReadingAhead() &&
        !WaitForChunk(input.next < scripted.chunkDelays.size() ? scripted.chunkDelays[input.next]
                                                               : ScriptWhenIdle))
        return false;
    return input.Take(chunk);
}

uint32_t ScriptedTick() {
    // A reader waiting for a chunk's tick reads the tick too.
    const std::unique_lock lock = LockWhileReadingAhead();
    if (scripted.tickReadsPerLine != 0 && scripted.lineTickReads >= scripted.tickReadsPerLine)
        return scripted.lineStartTick + static_cast<uint32_t>(INT32_MAX);
    ++scripted.lineTickReads;
    const uint32_t now = scripted.tick;
    scripted.tick += scripted.tickStep;
    if (lock.owns_lock() && scripted.readerWaiting)
        WakeReader();
    return now;
}

void ScriptedLineStarted() {
    const std::unique_lock lock = LockWhileReadingAhead();
    scripted.lineTickReads = 0;
    scripted.lineStartTick = scripted.tick;
}

void ScriptedReaderStarting() {
    scripted.readerWaiting = false;
    scripted.lastArrival = scripted.tick;
}

// The script is all there at once, so the pause passes only once the script
// is used up, and then moves the clock.
void ScriptedWaitForInput(uint32_t milliseconds) {
    if (scripted.input.HasBytesLeft())
        return;
    scripted.tick += milliseconds;
}
