// The search on several threads, lazy SMP: the helper threads (2..N) run
// the same iterative deepening as the main thread over the same root moves,
// each on a board, history, killers and VCF table of its own, and meet the
// main thread only in the shared transposition table, where what one thread
// has searched shortens the others' work. Each helper takes the root moves
// after the best in an order of its own, from its own point of the list on,
// so that at one depth the threads search different moves at once and find
// the others' in the table (about a split of the root among them); and no
// thread begins an iteration that another has completed: it goes on deeper,
// that thread's best move first. A helper completes the iteration it has
// begun even when another thread completes that depth first: its own root
// order makes it a search of its own, and the table fills the rest in fast
// (helpers that left such an iteration at once played worse). Below the
// root, a helper takes the moves after the first of each node of the main
// line in the same kind of order of its own. (Helpers that left out depths
// by fixed patterns instead reached a depth later; helpers that searched in
// the main thread's order, at the root or below it, left most of their work
// to be done again.)
//
// Only the main thread reads the clock, keeps the depth limit and listens
// to the reader's stop (helpers search on past the depth limit); the node
// limit counts every thread's nodes, which each thread hands in, and stops
// each thread:
// when its own search ends, for whatever reason, it halts the helpers at
// once and joins them, and the move played is the best of all threads'
// results by depth, then value. A search of one thread starts none and runs
// node for node as it always did. The WebAssembly build starts no thread at
// all.
#pragma once

#include <cstdint>
#include <vector>

#include "plus/movegen.h"
#include "plus/search.h"

namespace plus {

// Whether this build may start search threads.
#ifdef __EMSCRIPTEN__
constexpr bool SearchThreadsAvailable = false;
#else
constexpr bool SearchThreadsAvailable = true;
#endif

// The helpers' records for `e.threads` (each with its VCF table), made or
// dropped to the count. Called where the thread count is set, never during
// a search: a search only starts the threads of the records there are.
void KeepHelpers(Engine& e);

// Each helper lets go of the table block it shares with the main thread, so
// that laying out the table again frees the old block before it takes the
// new one.
void ReleaseHelperTables(Engine& e);

// Starts the helpers of the records there are for the root moves
// DecideAtRoot left; nothing with one thread. Every thread's nodes count
// against the main thread's node limit from here on (the helpers add theirs
// in batches, SearchBudget::teamNodes).
void LaunchHelpers(Engine& e, const SearchLimits& limits);

// What the helpers add to the main thread's report.
struct HelperTotals {
    uint64_t nodes = 0;
    int selDepth = 0;
};

// Halts and joins the helpers; `result`, the main thread's, becomes the best
// of all threads' results.
HelperTotals HaltHelpers(Engine& e, Deepening& result);

// The order helper `helper` of `threads` takes the root moves in: the first
// (the main thread's best) first, then the others from helper/threads of the
// way down them on, and round.
std::vector<Square> HelperStartOrder(const std::vector<RootMove>& moves, int helper, int threads);

// A helper's order of a main-line node's moves (the first, the table's or
// the best by score, stays first): the others from helper/threads of the way
// down them on, and round, as at the root. Nothing changes on the main
// thread (helper 0) or with two moves or fewer.
void OrderHelperMoves(ScoredMove* moves, int count, int helper, int threads);

// Whether the thread leaves out the iteration of `depth`, asked before each
// iteration: one that another thread has completed (the thread then puts
// that thread's best move first). The thread's last iteration begun counts
// as complete when it asks; a helper that begins one orders its root moves
// for it. Never on one thread.
bool SkipsDepth(Engine& e, int depth);

// Whether one thread's result is to be played rather than another's: the
// deeper completed iteration, then the higher value; a proven win before
// anything else, the shorter first.
bool BetterResult(const Deepening& candidate, const Deepening& best);

} // namespace plus
