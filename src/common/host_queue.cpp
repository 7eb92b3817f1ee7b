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
    // before the loop reads on.
    std::string kept;
    for (const std::string& line : SplitIntoLines(bytes))
        if (hostQueue.filter(line))
            kept += line + "\n";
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
    hostQueue.lastPause = SystemTick();
}
