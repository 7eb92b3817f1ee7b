// The stop machinery between the engine's thread and the reader thread. The
// search runs on the engine's thread; the reader thread may end it. Both
// sides change the search state under one mutex, so a stop meant for one
// command's search can never land in another's.
//
// The commands that search (BEGIN, TURN, BOARD, SWAP2BOARD, YXNBEST) are
// numbered in the order of the input, by the reader as it reads them and by
// the engine as it takes them up, so both sides name the same command. A
// stop acts on the search of the last such command read before it: at once
// when that search runs, as the search begins when it has not begun yet (it
// then answers at once), not at all once that command is done. An end acts
// on every search from its arrival on. So the same input gives the same
// result whatever the timing of its reads.
#pragma once

#include <atomic>
#include <cstdint>

namespace plus {

// The engine's thread: a command that searches is taken up (the next number)
// and, after its answer, done.
void TakeSearchCommand();
void FinishSearchCommand();

// The engine's thread: a search that the reader may interrupt begins; `stop`
// is set at once when a stop or an end came for it before.
void BeginInterruptible(std::atomic<bool>& stop);
// The engine's thread: the search is over. False when END came meanwhile:
// the process is to end without an answer.
bool EndInterruptible();

// The reader thread: a command that searches was read; a stop was read
// (outside a block), for the last such command read.
void SearchCommandRead();
void StopRead(std::atomic<bool>& stop);
// The reader thread: END was read; a running search ends at once, and any
// later one as it begins.
void EndRead(std::atomic<bool>& stop);

// Everything as at start (no command read or taken).
void ResetStopControl();

// Runs `work` (searches) as the reader may interrupt it; false when END
// came meanwhile.
template <typename Work> bool Interruptible(std::atomic<bool>& stop, Work work) {
    BeginInterruptible(stop);
    work();
    return EndInterruptible();
}

} // namespace plus
