#include "plus/parallel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace plus {

namespace {

// The helpers' depth patterns: helper k skips the iterations where
// (depth + phase) / size is odd, with size and phase from these rows by k,
// shifted by the stones on the board so that the pattern moves from move to
// move.
constexpr int SkipPatterns = 20;
constexpr int SkipSize[SkipPatterns] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[SkipPatterns] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3,
                                         4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// The helpers' records, one per helper thread of `e.threads`.
void KeepHelpers(Engine& e) {
    const size_t wanted = static_cast<size_t>(std::max(e.threads, 1) - 1);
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

// A helper's start: the main thread's position and root moves, the table
// shared, no clock and no node limit of its own (the main thread halts it),
// the killers forgotten as the main thread's are.
void PrepareHelper(Engine& h, const Engine& e) {
    h.board = e.board;
    h.tt = e.tt;
    h.rootMoves = e.rootMoves;
    h.budget = SearchBudget{};
    h.budget.plan.timed = false;
    h.budget.stop = &e.halt;
    h.selDepth = 0;
    h.progressMove.store(NoSquare);
    std::memset(h.killers, 0, sizeof h.killers);
    h.outcome = Deepening{};
}

#ifndef __EMSCRIPTEN__
void RunHelper(Engine& h, const SearchLimits& limits) {
    h.outcome = Deepen(h, limits);
}
#endif

} // namespace

void LaunchHelpers(Engine& e, const SearchLimits& limits) {
    if (!SearchThreadsAvailable || e.threads <= 1) {
        e.helpers.clear();
        return;
    }
    KeepHelpers(e);
    e.halt.store(false);
    // The helpers go on past a depth limit too, as they do past the clock:
    // the main thread's search alone ends the search.
    SearchLimits helperLimits = limits;
    helperLimits.plan.timed = false;
    helperLimits.plan.maxDepth = 0;
    helperLimits.maxDepth = 0;
    helperLimits.maxNodes = 0;
    e.workers.clear();
    for (const std::unique_ptr<Engine>& helper : e.helpers) {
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

bool SkipsDepth(const Engine& e, int depth) {
    if (e.helperIndex == 0)
        return false;
    const int k = (e.helperIndex - 1) % SkipPatterns;
    return (depth + e.board.moveCount + SkipPhase[k]) / SkipSize[k] % 2 != 0;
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
