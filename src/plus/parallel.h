// The search on several threads, lazy SMP: the helper threads (2..N) run
// the same iterative deepening as the main thread over the same root moves,
// each on a board, history, killers and VCF table of its own, and meet the
// main thread only in the shared transposition table, where what one thread
// has searched shortens the others' work. Helpers skip some depths, each by
// a pattern of its own, so the threads spread over different iterations.
//
// Only the main thread reads the clock, keeps the node and depth limits and
// listens to the reader's stop (helpers search on past the depth limit):
// when its own search ends, for whatever reason, it halts the helpers at
// once and joins them, and the move played is the best of all threads'
// results by depth, then value. A search of one thread starts none and runs
// node for node as it always did. The WebAssembly build starts no thread at
// all.
#pragma once

#include <cstdint>

#include "plus/search.h"

namespace plus {

// Whether this build may start search threads.
#ifdef __EMSCRIPTEN__
constexpr bool SearchThreadsAvailable = false;
#else
constexpr bool SearchThreadsAvailable = true;
#endif

// Starts the helpers of `e.threads` for the root moves DecideAtRoot left,
// their records made or dropped to the count; nothing with one thread.
void LaunchHelpers(Engine& e, const SearchLimits& limits);

// What the helpers add to the main thread's report.
struct HelperTotals {
    uint64_t nodes = 0;
    int selDepth = 0;
};

// Halts and joins the helpers; `result`, the main thread's, becomes the best
// of all threads' results.
HelperTotals HaltHelpers(Engine& e, Deepening& result);

// Whether a helper leaves out the iteration of `depth`; never the main
// thread.
bool SkipsDepth(const Engine& e, int depth);

// Whether one thread's result is to be played rather than another's: the
// deeper completed iteration, then the higher value; a proven win before
// anything else, the shorter first.
bool BetterResult(const Deepening& candidate, const Deepening& best);

} // namespace plus
