// The queued mode, for a host that calls the protocol loop (the web page's
// worker): the host hands the loop its input between calls and takes the
// replies out; the clock and the random source are the system's, as in real
// mode. PlatformUseQueued switches to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lines.h"
#include "common/platform.h"
// The least time between two host pauses by default, short enough that a
// stop handed over in one acts within a tenth of a second.
constexpr uint32_t DefaultHostPauseIntervalMs = 25;

struct HostQueue {
    InputChunks input; // one hand-over per read
    std::string output;
    // The reading-ahead filter while the loop reads ahead (no thread reads
    // here), and the host's pause with its pacing.
    InputFilter filter = nullptr;
    // Reading ahead: the lines kept from the hand-overs the loop has not read
    // all of yet, against the read-ahead budget, and the lines refused.
    size_t aheadLines = 0;
    size_t aheadBytes = 0;
    bool noticeDue = false;
    size_t refused = 0;
    HostPause pause = nullptr;
    uint32_t pauseIntervalMs = DefaultHostPauseIntervalMs;
    uint32_t lastPause = 0;
};

extern HostQueue hostQueue;

// The platform's procedures in queued mode (see platform.h).
// False when nothing of `bytes` was kept.
bool HostQueueInput(std::string_view bytes);
void HostQueuePause();
bool HostQueueRefusalNotice(size_t& refused);
