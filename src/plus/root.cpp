#include "plus/root.h"

#include <algorithm>
#include <cstring>

#include "common/ticks.h"
#include "plus/movegen.h"
#include "plus/opening_book.h"
#include "plus/renju.h"

namespace plus {

namespace {

// Fours the root VCF may play: it looks as far as it can whatever the depth
// limit, as the fours leave the other side one reply each and the tree
// stays small.
constexpr int RootVcfFours = 40;
// The root VCT: attacker moves, and its node budget (per millisecond of the
// hard limit, or in all when no clock runs).
constexpr int VctMoves = 10;
constexpr uint64_t VctNodesPerMs = 27;
constexpr uint64_t VctUntimedNodes = 10000;

bool Excluded(const SearchLimits& limits, Square m) {
    return std::find(limits.excluded.begin(), limits.excluded.end(), m) != limits.excluded.end();
}

// The move list of the root, best first by ordering score, with the moves
// the limits leave out taken away. Returns the count; 0 only when no empty
// cell is left to play.
int RootMoveList(const Board& b, const SearchLimits& limits, ScoredMove* moves, MoveSet& set) {
    int count = GenerateMoves(b, moves, &set);
    count = static_cast<int>(
        std::remove_if(moves, moves + count,
                       [&](const ScoredMove& m) { return Excluded(limits, m.move); }) -
        moves);
    if (count == 0) {
        // No stone near any empty cell, or (renju) Black's only block is
        // forbidden: any empty cell will do, one that Black may play first.
        for (const bool legalOnly : {true, false})
            for (int i = 0; i < b.squareCount && count == 0; ++i) {
                const Square s = b.squares[static_cast<size_t>(i)];
                if (IsEmpty(b, s) && !Excluded(limits, s) &&
                    (!legalOnly || MayPlay(b, b.toMove, s)))
                    moves[count++] = {s, 0};
            }
    }
    SortMoves(moves, count);
    return count;
}

std::vector<Square> VcfLine(const VcfResult& vcf) {
    return std::vector<Square>(vcf.line, vcf.line + vcf.lineLength);
}

// The other side's VCF if it were to move now.
VcfResult OpponentVcf(Engine& e, int fours, bool shortest) {
    MakeNullMove(e.board);
    const VcfResult vcf = SearchVcf(e.board, e.vcf, e.budget, fours, shortest);
    UndoNullMove(e.board);
    return vcf;
}

// The VCT at the root runs on a budget of its own: a share of the hard
// limit in nodes, or a fixed count without a clock, and never past the
// search's own limits.
VcfResult RootVct(Engine& e, const SearchLimits& limits) {
    uint64_t share = VctUntimedNodes;
    if (limits.plan.timed)
        share = static_cast<uint64_t>(std::max<int64_t>(limits.plan.maximumMs, 0)) * VctNodesPerMs;
    SearchBudget local = e.budget;
    local.maxNodes = e.budget.nodes + share;
    if (e.budget.maxNodes != 0)
        local.maxNodes = std::min(local.maxNodes, e.budget.maxNodes);
    VcfResult result;
    if (share > 0)
        result = SearchVct(e.board, e.vcf, local, VctMoves);
    // The nodes count against the search; only its own limits end it.
    e.budget.nodes = local.nodes;
    if (local.aborted &&
        (local.maxNodes == e.budget.maxNodes ||
         (e.stop.load() || (limits.plan.timed && ElapsedMs(e.budget) >= limits.plan.maximumMs))))
        e.budget.aborted = true;
    // A win found before the budget ran out was proven in full.
    return result;
}

// The other side's VCF: keeps the root moves that leave it none, if any do;
// else the moves not looked at before the budget ran out, then the losing
// ones, the longest defence first.
void FilterByOpponentVcf(Engine& e) {
    Board& b = e.board;
    if (e.budget.aborted || OpponentVcf(e, RootVcfFours, false).plies <= 0)
        return;
    std::vector<RootMove> holding;
    std::vector<RootMove> losing;
    std::vector<RootMove> unknown; // not looked at before the budget ran out
    for (RootMove& rm : e.rootMoves) {
        if (e.budget.aborted) {
            unknown.push_back(rm);
            continue;
        }
        MakeMove(b, rm.move);
        const VcfResult threat = SearchVcf(b, e.vcf, e.budget, RootVcfFours, false);
        UndoMove(b);
        if (threat.plies > 0) {
            rm.value = LossIn(1 + threat.plies);
            losing.push_back(rm);
        } else if (e.budget.aborted) {
            unknown.push_back(rm);
        } else {
            holding.push_back(rm);
        }
    }
    if (!holding.empty()) {
        e.rootMoves = holding;
        return;
    }
    // Every move looked at loses to fours: one not looked at, else the
    // longest defence.
    std::stable_sort(losing.begin(), losing.end(),
                     [](const RootMove& a, const RootMove& z) { return a.value > z.value; });
    e.rootMoves = unknown;
    e.rootMoves.insert(e.rootMoves.end(), losing.begin(), losing.end());
}

} // namespace

void StartSearch(Engine& e, const SearchLimits& limits) {
    e.budget.plan = limits.plan;
    e.budget.maxNodes = limits.maxNodes;
    e.budget.stop = &e.stop;
    StartBudget(e.budget);
    if (limits.fromStartTick)
        e.budget.startTick = limits.startTick;
    NewSearch(e.tt);
    e.selDepth = 0;
    e.iterating = false;
    e.depthInProgress = 0;
    e.nextReportMs = ReportIntervalMs;
    e.budget.onClockCheck = nullptr;
    if (e.onReport)
        e.budget.onClockCheck = [&e](uint32_t now) {
            const auto spent = static_cast<int64_t>(ElapsedTicks(now, e.budget.startTick));
            if (e.iterating && !e.rootMoves.empty() && spent >= e.nextReportMs) {
                const RootMove& best = e.rootMoves[0];
                const SearchReport report =
                    ProgressReport(e, best.move, best.value == -ValueInfinite ? 0 : best.value,
                                   e.depthInProgress, best.pv, spent);
                e.nextReportMs = spent + ReportIntervalMs;
                e.onReport(report);
            }
        };
    e.progressMove.store(NoSquare);
    std::memset(e.killers, 0, sizeof e.killers);
}

bool DecideAtRoot(Engine& e, const SearchLimits& limits, SearchReport& report) {
    Board& b = e.board;
    ScoredMove moves[MaxMoves];
    MoveSet set = MoveSet::All;
    const int count = RootMoveList(b, limits, moves, set);
    if (count == 0) {
        report = Finish(e, NoSquare, 0, 0, {});
        return true;
    }

    // A five, the one block of a four, the opening move and its reply.
    if (set == MoveSet::Win) {
        report = Finish(e, moves[0].move, WinIn(1), 0, {});
        return true;
    }
    if (count == 1 || set == MoveSet::Block || b.moveCount == 0) {
        const Value value = set == MoveSet::Block && count >= 2 ? LossIn(2) : 0;
        report = Finish(e, moves[0].move, value, 0, {});
        return true;
    }
    // The reply to a lone stone, from the opening table (opening_book.h).
    const Square book = OpeningBookMove(b);
    if (book != NoSquare && !Excluded(limits, book)) {
        report = Finish(e, book, 0, 0, {});
        return true;
    }

    // A win whose first move is left out (n-best), or not known, is no
    // answer here: the search goes on without it.
    const auto usable = [&](const VcfResult& r) {
        return r.plies > 0 && r.line[0] != NoSquare && !Excluded(limits, r.line[0]);
    };
    // Root VCF: a win by fours is played at once.
    const VcfResult own = SearchVcf(b, e.vcf, e.budget, RootVcfFours);
    if (usable(own)) {
        report = Finish(e, own.line[0], WinIn(own.plies), 0, VcfLine(own));
        return true;
    }
    // Root VCT: a win by threes and fours, within its share of the budget.
    const VcfResult byThreats = RootVct(e, limits);
    if (usable(byThreats)) {
        report = Finish(e, byThreats.line[0], WinIn(byThreats.plies), 0, VcfLine(byThreats));
        return true;
    }

    e.rootMoves.clear();
    for (int i = 0; i < count; ++i) {
        RootMove rm;
        rm.move = moves[i].move;
        e.rootMoves.push_back(rm);
    }
    FilterByOpponentVcf(e);
    if (e.rootMoves.size() == 1 || e.budget.aborted) {
        const RootMove& only = e.rootMoves[0];
        report = Finish(e, only.move, only.value == -ValueInfinite ? 0 : only.value, 0, {});
        return true;
    }
    return false;
}

void ShowProgress(Engine& e, Square move) {
    if (e.progressMove.exchange(move) != move && e.onBestMove && move != NoSquare)
        e.onBestMove(move);
}

SearchReport ProgressReport(const Engine& e, Square move, Value value, int depth,
                            std::vector<Square> pv, int64_t timeMs) {
    SearchReport report;
    report.best = move;
    report.value = value;
    report.depth = depth;
    report.selDepth = e.selDepth;
    report.nodes = SearchedNodes(e.budget);
    report.timeMs = timeMs;
    report.pv = std::move(pv);
    if (report.pv.empty() && move != NoSquare)
        report.pv.push_back(move);
    return report;
}

SearchReport Finish(Engine& e, Square move, Value value, int depth, std::vector<Square> pv) {
    SearchReport report = ProgressReport(e, move, value, depth, std::move(pv), ElapsedMs(e.budget));
    ShowProgress(e, move);
    return report;
}

} // namespace plus
