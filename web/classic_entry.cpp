#include "engine_entry.h"

#include <string>

#include "classic/protocol.h"
#include "common/platform.h"
#include "host_line.h"

namespace {

// The state of the conversation, beside the engine's own records.
struct EntryState {
    bool started = false;
    bool ended = false;
    std::string replies;
};

EntryState entry;

} // namespace

const char* ZelvoraCommand(const char* line) {
    entry.replies.clear();
    if (entry.ended)
        return entry.replies.c_str();
    if (!entry.started)
        ZelvoraRestart();
    PlatformQueueInput(WithLineEnd(line));
    classic::ProtocolLoop();
    // The loop returns when its input runs dry, or earlier at END, which
    // leaves the input not yet seen to end.
    entry.ended = !platform.inputEnded;
    entry.replies = PlatformTakeOutput();
    return entry.replies.c_str();
}

void ZelvoraRestart() {
    // The start-up of main.cpp, with the queued platform instead of the
    // standard streams.
    classic::StartUp();
    PlatformUseQueued();
    entry = EntryState{};
    entry.started = true;
}

int32_t ZelvoraEnded() {
    return entry.ended ? 1 : 0;
}
