/*
 * Stores a host's input for the protocol loop, paces the host's pauses and reports refused lines,
 * all through the shared hostQueue. Without a filter a hand-over is kept whole as one piece. With
 * one it is cut into lines, and those the filter keeps are joined into one piece.
 */
#include "common/host_queue.h"

#include <utility>

#include "common/real_streams.h"
#include "common/ticks.h"

HostQueue hostQueue;

bool HostQueueInput(std::string_view bytes) {
    if (hostQueue.filter == nullptr) {
        hostQueue.input.Append(std::string(bytes));
        return true;
    }
    // Handed over in a pause of the loop: the filter's look comes first,
    // before the loop reads on, and the budget is that of the reader thread.
    InputChunks& input = hostQueue.input;
    if (input.next == input.chunks.size()) {
        hostQueue.aheadLines = 0;
        hostQueue.aheadBytes = 0;
    }
    std::string kept;
    for (const std::string& line : SplitIntoLines(bytes)) {
        const size_t cost = ReadAheadLineCost(line);
        const bool fits = ReadAheadFits(hostQueue.aheadLines, hostQueue.aheadBytes, cost);
        const LineFate fate = hostQueue.filter(line, fits);
        if (fate == LineFate::Consumed)
            continue;
        if (fate == LineFate::Refused || (fate == LineFate::Queue && !fits)) {
            // Raised on the first refusal only; HostQueueRefusalNotice zeroes the count, so a
            // later refusal raises it again.
            if (hostQueue.refused == 0)
                hostQueue.noticeDue = true;
            ++hostQueue.refused;
            continue;
        }
        hostQueue.aheadLines += 1;
        hostQueue.aheadBytes += cost;
        // The added LF completes even a last line handed over without an end.
        kept += line + "\n";
        if (fate == LineFate::Last)
            break;
    }
    if (kept.empty())
        return false;
    hostQueue.input.Append(std::move(kept));
    return true;
}

void HostQueuePause() {
    if (hostQueue.pause == nullptr)
        return;
    const uint32_t now = SystemTick();
    if (ElapsedTicks(now, hostQueue.lastPause) < hostQueue.pauseIntervalMs)
        return;
    hostQueue.pause();
    // Read afresh, so time spent inside the pause does not count towards the interval.
    hostQueue.lastPause = SystemTick();
}

bool HostQueueRefusalNotice(size_t& refused) {
    if (!hostQueue.noticeDue)
        return false;
    hostQueue.noticeDue = false;
    refused = hostQueue.refused;
    hostQueue.refused = 0;
    return true;
}
