#include <string>

#include "common/platform.h"
#include "engine_entry.h"
#include "host_line.h"
#include "plus/commands.h"
#include "plus/protocol.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

// Zelvora Plus for a host without threads. Natively Plus reads its input on
// a thread of its own, so that YXSTOP ends a search at once; here the
// platform's queued mode hands each line to Plus's own protocol loop, and the
// search pauses for the host every few tens of milliseconds (the platform's
// PauseForHost, from the search's clock checks). Built with Asyncify, a pause
// returns to the worker's event loop, where the worker hands over a stop
// (ZelvoraInterrupt) and posts the lines written so far (ZelvoraTakeOutput);
// natively nothing pauses, unless a test sets a pause of its own.

namespace {

struct EntryState {
    bool started = false;
    bool ended = false;
    // The host's lines as Plus will read them, followed to see where a
    // stone block (BOARD, YXBOARD, SWAP2BOARD ... DONE) is still open.
    LineSplitter lines;
    bool inBlock = false;
    std::string replies;
    std::string taken;
};

EntryState entry;

#ifdef __EMSCRIPTEN__
// One turn of the worker's event loop: its messages and timers run, then the
// search goes on where it paused. A message to itself rather than
// emscripten_sleep(0), whose timer the browser holds back by some 4 ms once
// timers nest, which cost about a fifth of the speed at a pause every 25 ms
// (web/tests/plus_speed.mjs). A message is no timer: the worker's messages
// from the page (a stop) and its own timers take their turns beside it.
// clang-format off (the body is JavaScript)
EM_ASYNC_JS(void, YieldToWorker, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
    });
});
// clang-format on

void PauseForWorker() {
    YieldToWorker();
}
#endif

// Plus reads a stone block to its DONE in one go, as the lines come over a
// pipe, and takes a block cut short by the end of its input for a bad one;
// a host hands the lines over one at a time, so the loop waits until the
// block is complete. True while it is open after `bytes`.
bool BlockOpenAfter(std::string_view bytes) {
    entry.lines.Feed(bytes);
    std::string line;
    while (entry.lines.NextLine(line)) {
        if (entry.inBlock) {
            // END ends the engine inside a block too.
            const std::string word = plus::SplitCommand(line).word;
            entry.inBlock = plus::UpperCase(plus::Trim(line)) != "DONE" && word != "END";
        } else {
            const std::string word = plus::SplitCommand(line).word;
            entry.inBlock = word == "BOARD" || word == "YXBOARD" || word == "SWAP2BOARD";
        }
    }
    return entry.inBlock;
}

} // namespace

const char* ZelvoraCommand(const char* line) {
    entry.replies.clear();
    if (entry.ended)
        return entry.replies.c_str();
    if (!entry.started)
        ZelvoraRestart();
    const std::string input = WithLineEnd(line);
    PlatformQueueInput(input);
    if (BlockOpenAfter(input))
        return entry.replies.c_str();
    plus::ProtocolLoop();
    // The loop returns when its input runs dry, or earlier at END (read, or
    // handed over during a search), which leaves the input not yet ended.
    entry.ended = !platform.inputEnded;
    entry.replies = PlatformTakeOutput();
    return entry.replies.c_str();
}

void ZelvoraInterrupt(const char* line) {
    if (!entry.started || entry.ended)
        return;
    PlatformQueueInput(WithLineEnd(line));
}

const char* ZelvoraTakeOutput() {
    entry.taken = PlatformTakeOutput();
    return entry.taken.c_str();
}

void ZelvoraRestart() {
    // The start-up of Plus's main.cpp, with the queued platform instead of
    // the standard streams and their reader thread.
    plus::StartUp();
    PlatformUseQueued();
#ifdef __EMSCRIPTEN__
    PlatformSetHostPause(PauseForWorker);
#endif
    entry = EntryState{};
    entry.started = true;
}

int32_t ZelvoraEnded() {
    return entry.ended ? 1 : 0;
}
