#include "plus/parallel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace plus {

namespace {

// A helper's start: the main thread's position and root moves, the table
// shared, no clock of its own (the main thread halts it), the node limit
// over every thread's count, the killers forgotten as the main thread's are.
// (The node limit stops a helper by itself as well: one that waited for the
// halt would search on while the main thread, having reached the limit,
// is not yet back to halting it.)
void PrepareHelper(Engine& h, Engine& e) {
    h.board = e.board;
    h.tt = e.tt;
    h.rootMoves = e.rootMoves;
    h.budget = SearchBudget{};
    h.budget.plan.timed = false;
    h.budget.stop = &e.halt;
    h.budget.teamNodes = &e.teamNodes;
    h.budget.maxNodes = e.budget.maxNodes;
    h.selDepth = 0;
    h.progressMove.store(NoSquare);
    std::memset(h.killers, 0, sizeof h.killers);
    h.outcome = Deepening{};
    h.teamDeepest = &e.deepestDone;
    h.depthBegun = 0;
    h.startOrder = HelperStartOrder(e.rootMoves, h.helperIndex, e.threads);
    h.threads = e.threads;
}

// The deepest completed iteration's record: its depth above its best move.
constexpr uint32_t PackDeepest(int depth, Square move) {
    return static_cast<uint32_t>(depth) << 16 | static_cast<uint16_t>(move);
}
constexpr int DeepestDepth(uint32_t packed) {
    return static_cast<int>(packed >> 16);
}
constexpr Square DeepestMove(uint32_t packed) {
    return static_cast<Square>(packed & 0xFFFF);
}

// The thread has completed the iteration of `depth`, `best` first: the team's
// record rises to it unless another thread got as deep before.
void CompleteIteration(std::atomic<uint32_t>& deepest, int depth, Square best) {
    uint32_t known = deepest.load(std::memory_order_relaxed);
    const uint32_t mine = PackDeepest(depth, best);
    while (DeepestDepth(known) < depth &&
           !deepest.compare_exchange_weak(known, mine, std::memory_order_relaxed)) {
    }
}

// A thread that leaves out an iteration another thread has completed starts
// its next one with that thread's best move, as the other thread would.
void AdoptBestMove(Engine& e, Square move) {
    const auto found = std::find_if(e.rootMoves.begin(), e.rootMoves.end(),
                                    [move](const RootMove& rm) { return rm.move == move; });
    if (found != e.rootMoves.end())
        std::rotate(e.rootMoves.begin(), found, found + 1);
}

// A helper's order for its next iteration: its best move first, then the
// others in the order of its start: the threads take up the later moves in
// different slices at once, and each finds the slices that others searched
// first in the table.
void OrderHelperRootMoves(Engine& h) {
    const size_t count = h.rootMoves.size();
    if (h.helperIndex == 0 || count < 3 || h.startOrder.size() != count)
        return;
    size_t next = 1;
    for (const Square m : h.startOrder) {
        const auto found =
            std::find_if(h.rootMoves.begin() + static_cast<long>(next), h.rootMoves.end(),
                         [m](const RootMove& rm) { return rm.move == m; });
        if (found == h.rootMoves.end())
            continue; // the best move, first already
        std::rotate(h.rootMoves.begin() + static_cast<long>(next), found, found + 1);
        ++next;
    }
}

// A helper's order of a list whose first stays first: the others from
// helper/threads of the way down them on, and round. The main thread
// (helper 0), a helper beyond the count, and lists of two or fewer keep
// their order.
template <typename It> void RotateToHelperShare(It first, It last, int helper, int threads) {
    const auto count = last - first;
    if (count <= 2 || helper <= 0 || threads <= helper)
        return;
    const auto from = (count - 1) * helper / threads;
    std::rotate(first + 1, first + 1 + from, last);
}

#ifndef __EMSCRIPTEN__
void RunHelper(Engine& h, const SearchLimits& limits) {
    h.outcome = Deepen(h, limits);
}
#endif

} // namespace

void KeepHelpers(Engine& e) {
    const size_t wanted =
        SearchThreadsAvailable ? static_cast<size_t>(std::max(e.threads, 1) - 1) : 0;
    if (e.helpers.size() > wanted)
        e.helpers.resize(wanted);
    while (e.helpers.size() < wanted) {
        auto helper = std::make_unique<Engine>();
        helper->helperIndex = static_cast<int>(e.helpers.size()) + 1;
        ResetVcfTable(helper->vcf);
        std::memset(helper->killers, 0, sizeof helper->killers);
        std::memset(helper->history, 0, sizeof helper->history);
        e.helpers.push_back(std::move(helper));
    }
}

void ReleaseHelperTables(Engine& e) {
    for (const std::unique_ptr<Engine>& helper : e.helpers)
        helper->tt = TranspositionTable{};
}

std::vector<Square> HelperStartOrder(const std::vector<RootMove>& moves, int helper, int threads) {
    std::vector<Square> order;
    for (const RootMove& rm : moves)
        order.push_back(rm.move);
    RotateToHelperShare(order.begin(), order.end(), helper, threads);
    return order;
}

void OrderHelperMoves(ScoredMove* moves, int count, int helper, int threads) {
    RotateToHelperShare(moves, moves + count, helper, threads);
}

void LaunchHelpers(Engine& e, const SearchLimits& limits) {
    e.teamDeepest = nullptr;
    e.depthBegun = 0;
    const size_t helpers =
        std::min(e.helpers.size(), static_cast<size_t>(std::max(e.threads, 1) - 1));
    if (!SearchThreadsAvailable || helpers == 0)
        return;
    e.halt.store(false);
    e.deepestDone.store(0);
    e.teamDeepest = &e.deepestDone;
    // The main thread's nodes so far (the root's decisions) open the count
    // of all threads' nodes.
    e.teamNodes.store(e.budget.nodes);
    e.budget.teamNodes = &e.teamNodes;
    e.budget.nodesAdded = e.budget.nodes;
    // The helpers go on past a depth limit too, as they do past the clock:
    // the main thread's search alone ends the search.
    SearchLimits helperLimits = limits;
    helperLimits.plan.timed = false;
    helperLimits.plan.maxDepth = 0;
    helperLimits.maxDepth = 0;
    helperLimits.maxNodes = 0;
    e.workers.clear();
    for (size_t i = 0; i < helpers; ++i) {
        const std::unique_ptr<Engine>& helper = e.helpers[i];
        PrepareHelper(*helper, e);
#ifndef __EMSCRIPTEN__
        try {
            e.workers.emplace_back(RunHelper, std::ref(*helper), helperLimits);
        } catch (const std::system_error&) {
            // No more threads to be had: the search goes on with those it has.
            helper->tt = TranspositionTable{};
            break;
        }
#endif
    }
}

HelperTotals HaltHelpers(Engine& e, Deepening& result) {
    HelperTotals totals;
    e.budget.teamNodes = nullptr;
    if (e.workers.empty())
        return totals;
    e.halt.store(true);
    for (std::thread& worker : e.workers)
        worker.join();
    for (size_t i = 0; i < e.workers.size(); ++i) {
        Engine& h = *e.helpers[i];
        totals.nodes += h.budget.nodes;
        totals.selDepth = std::max(totals.selDepth, h.selDepth);
        e.tt.used = e.tt.used || h.tt.used;
        // The helper lets go of the entries, so that a resize frees them.
        h.tt = TranspositionTable{};
        if (h.outcome.move != NoSquare && BetterResult(h.outcome, result))
            result = std::move(h.outcome);
    }
    e.workers.clear();
    return totals;
}

bool SkipsDepth(Engine& e, int depth) {
    if (e.teamDeepest == nullptr)
        return false;
    // The iterative deepening asks for the next iteration only once the one
    // begun last is complete.
    if (e.depthBegun > 0 && !e.rootMoves.empty())
        CompleteIteration(*e.teamDeepest, e.depthBegun, e.rootMoves[0].move);
    const uint32_t deepest = e.teamDeepest->load(std::memory_order_relaxed);
    if (depth <= DeepestDepth(deepest)) {
        AdoptBestMove(e, DeepestMove(deepest));
        return true;
    }
    e.depthBegun = depth;
    OrderHelperRootMoves(e);
    return false;
}

bool BetterResult(const Deepening& candidate, const Deepening& best) {
    const bool candidateWins = candidate.value >= ValueProven;
    const bool bestWins = best.value >= ValueProven;
    if (candidateWins != bestWins)
        return candidateWins;
    if (candidateWins)
        return candidate.value > best.value;
    if (candidate.depth != best.depth)
        return candidate.depth > best.depth;
    return candidate.value > best.value;
}

} // namespace plus
