// The stop machinery between the engine's thread and the reader thread. The
// search runs on the engine's thread; the reader thread may end it. Both
// sides change the search state under one mutex, so a stop meant for one
// search can never land in the next.
#pragma once

#include <atomic>

namespace plus {

// The engine's thread: a search that the reader may interrupt begins, with
// `stop` cleared.
void BeginInterruptible(std::atomic<bool>& stop);
// The engine's thread: the search is over. False when END came meanwhile:
// the process is to end without an answer.
bool EndInterruptible();

// The reader thread: ends the running search at once (`ending`: END, the
// process ends too). False when no search runs, and nothing changes.
bool InterruptSearch(std::atomic<bool>& stop, bool ending);

// Runs `work` (searches) as the reader may interrupt it; false when END
// came meanwhile.
template <typename Work> bool Interruptible(std::atomic<bool>& stop, Work work) {
    BeginInterruptible(stop);
    work();
    return EndInterruptible();
}

} // namespace plus
