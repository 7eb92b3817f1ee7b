#include "plus/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plus/eval.h"
#include "plus/movegen.h"
#include "plus/parallel.h"
#include "plus/renju.h"
#include "plus/root.h"

namespace plus {

namespace {

// The VCF at the horizon plays only a few fours.
constexpr int HorizonVcfFours = 3;
// Late-move reductions: from this depth and this move number on, a move
// that makes no four is searched shallower first, by ln(depth) ln(move
// number) over the divisor plies, at least one, and a ply less on the
// principal variation.
constexpr int ReductionMinDepth = 3;
constexpr int ReductionFirstMove = 3;
constexpr double ReductionDivisor = 1.6;
// Null move: from this depth on, a node whose evaluation reaches beta passes
// first, and the other side's reply is searched this many plies shallower
// (one more per this many plies of depth).
constexpr int NullMinDepth = 1;
constexpr int NullReduction = 3;
constexpr int NullReductionPerDepth = 6;
// Reverse futility: off the main line, up to this depth, where neither side
// threatens a four, a node whose evaluation stays at or above beta after
// this margin a ply of depth is taken to hold without a search.
constexpr int FutilityMaxDepth = 3;
constexpr Value FutilityMargin = 200;
// Below the root, a node with no threat to answer searches only its best
// moves by ordering score: this many, plus this many more per ply of depth.
constexpr int QuietMovesBase = 8;
constexpr int QuietMovesPerDepth = 1;
// Singular extension: at a node this deep whose table move holds a lower
// bound at most this many plies shallower, the other moves are searched to
// half the depth against the table's value less the margin a ply; if none
// reaches it, the table move is the only good one and is searched a ply
// deeper.
constexpr int SingularMinDepth = 6;
constexpr int SingularEntryDepthSlack = 3;
constexpr Value SingularMarginPerDepth = 40;
// A node this deep that the table knows no move for searches one ply less:
// its move order is a guess, and the next visit finds the table's move.
constexpr int UnorderedReductionMinDepth = 4;
// Orders of the move list: the table move, then the killers, then the rest
// by pattern score and history.
constexpr int32_t TableMoveScore = 1 << 30;
constexpr int32_t KillerScore = 1 << 20;
constexpr int32_t HistoryCap = 1 << 16;

struct ReductionTable {
    int8_t plies[MaxSearchDepth + 1][MaxMoves];
};

ReductionTable MakeReductions() {
    ReductionTable table{};
    for (int d = 1; d <= MaxSearchDepth; ++d)
        for (int i = 1; i < MaxMoves; ++i)
            table.plies[d][i] = static_cast<int8_t>(
                std::max(1.0, std::log(static_cast<double>(d)) *
                                  std::log(static_cast<double>(i + 1)) / ReductionDivisor));
    return table;
}

int Reduction(int depth, int moveIndex) {
    static const ReductionTable table = MakeReductions();
    return table.plies[std::min(depth, MaxSearchDepth)][moveIndex];
}

// Whether a late move may be reduced: a quiet one, or, in a list of every
// move (no threat to answer), one that makes or stops a three; a four or
// more never.
bool ReducibleMove(const Board& b, Square m, bool quiet, bool everyMove) {
    return quiet || (everyMove && ClassAt(b, b.toMove, m) < ClassFour);
}

void UpdatePv(Engine& e, int ply, Square m) {
    e.pv[ply][0] = m;
    const int below = e.pvLength[ply + 1];
    for (int i = 0; i < below; ++i)
        e.pv[ply][i + 1] = e.pv[ply + 1][i];
    e.pvLength[ply] = below + 1;
}

// Only the first `best` moves are put in order: a capped list searches no
// more.
void OrderMoves(Engine& e, ScoredMove* moves, int count, Square ttMove, int ply, int best) {
    const Color c = e.board.toMove;
    for (int i = 0; i < count; ++i) {
        ScoredMove& m = moves[i];
        if (m.move == ttMove)
            m.score = TableMoveScore;
        else if (m.move == e.killers[ply][0] || m.move == e.killers[ply][1])
            m.score += KillerScore;
        else
            m.score += e.history[c][static_cast<size_t>(m.move)] / 64;
    }
    SortMoves(moves, count, best);
}

void RewardMove(Engine& e, Square m, int depth, int ply) {
    const Color c = e.board.toMove;
    if (e.killers[ply][0] != m) {
        e.killers[ply][1] = e.killers[ply][0];
        e.killers[ply][0] = m;
    }
    int32_t& h = e.history[c][static_cast<size_t>(m)];
    h += depth * depth;
    if (h > HistoryCap)
        for (auto& side : e.history)
            for (int32_t& value : side)
                value /= 2;
}

// `excluded`, when a square, is left out of the moves: the search of the
// other moves for a singular extension, which neither reads nor writes the
// table's entry of the node and makes no null move.
Value Search(Engine& e, int depth, int ply, Value alpha, Value beta, bool pvNode,
             Square excluded = NoSquare) {
    Board& b = e.board;
    e.pvLength[ply] = 0;
    if (ply > e.selDepth)
        e.selDepth = ply;
    if (CountNode(e.budget))
        return 0;
    const Color c = b.toMove;
    const Color o = Opponent(c);

    // Decided at once: an own five, two fours of the other side (or, in
    // renju, one whose block is Black's forbidden point), a flex four.
    if (b.classCount[c][ClassFive] > 0)
        return WinIn(ply + 1);
    const int opponentFives = b.classCount[o][ClassFive];
    if (opponentFives > 0) {
        Square cells[2];
        if (FindFiveCells(b, o, cells, 2) >= 2 || !MayPlay(b, c, cells[0]))
            return LossIn(ply + 2);
    } else if (HasPlayableFlexFour(b, c)) {
        return WinIn(ply + 3);
    }
    if (BoardFull(b))
        return 0;
    if (ply >= MaxPly - 1)
        return Evaluate(b);

    // Mate distance pruning
    alpha = std::max(alpha, LossIn(ply + 2));
    beta = std::min(beta, WinIn(ply + 1));
    if (alpha >= beta)
        return alpha;

    // Transposition table lookup
    TTEntry tableEntry;
    const TTEntry* entry = excluded == NoSquare ? Probe(e.tt, b.hash, tableEntry) : nullptr;
    Square ttMove = NoSquare;
    if (entry != nullptr) {
        ttMove = entry->move;
        const Value v = ValueFromTable(entry->value, ply);
        if (!pvNode && entry->depth >= depth &&
            (entry->bound == BoundExact || (entry->bound == BoundLower && v >= beta) ||
             (entry->bound == BoundUpper && v <= alpha)))
            return v;
    }

    // VCF at the horizon, where a four-three shows a likely win, else the
    // evaluation; a four of the other side is answered first, whatever the
    // depth. (A VCF at every leaf with a four cost more than it found.)
    if (depth <= 0 && opponentFives == 0) {
        if (b.classCount[c][ClassFourThree] > 0) {
            const VcfResult vcf = SearchVcf(b, e.vcf, e.budget, HorizonVcfFours, false);
            if (vcf.plies > 0)
                return WinIn(ply + vcf.plies);
        }
        return Evaluate(b);
    }

    // Where the other side threatens nothing (no four, no three to make a
    // flex four), a node off the main line may be judged by its evaluation
    // (not the search of the other moves for a singular extension).
    const bool quietNode = !pvNode && excluded == NoSquare && opponentFives == 0 &&
                           !IsProven(beta) && !HasPlayableFlexFour(b, o);
    const Value staticEval = quietNode ? Evaluate(b) : 0;

    // Reverse futility: an evaluation this far above beta near the horizon
    // holds.
    if (quietNode && depth <= FutilityMaxDepth && staticEval - FutilityMargin * depth >= beta)
        return staticEval;

    // Null move: where the evaluation reaches beta, the side to move passes;
    // if the other side, moving twice, still cannot bring the value under
    // beta at a reduced depth, a move (which in this game never hurts) would
    // not either.
    if (quietNode && depth >= NullMinDepth && staticEval >= beta) {
        const int reduction = NullReduction + depth / NullReductionPerDepth;
        MakeNullMove(b);
        PrefetchBucket(e.tt, b.hash);
        const Value v = -Search(e, depth - 1 - reduction, ply + 1, -beta, -beta + 1, false);
        UndoNullMove(b);
        if (e.budget.aborted)
            return 0;
        if (v >= beta)
            return IsProven(v) ? beta : v;
    }

    if (depth >= UnorderedReductionMinDepth && ttMove == NoSquare && excluded == NoSquare)
        --depth;

    ScoredMove moves[MaxMoves];
    MoveSet set = MoveSet::All;
    int count = GenerateMoves(b, moves, &set);
    if (count == 0)
        return Evaluate(b);
    const int cap =
        set == MoveSet::All ? QuietMovesBase + QuietMovesPerDepth * std::max(depth, 0) : count;
    OrderMoves(e, moves, count, ttMove, ply, cap);
    // Whether moves were left unsearched: all searched ones losing then
    // proves nothing.
    const bool capped = count > cap;
    count = std::min(count, cap);
    // On the main line a helper takes the moves after the first in an order
    // of its own, so that the threads search different moves of the line's
    // nodes at once and find the others' in the table.
    if (pvNode && e.helperIndex > 0)
        OrderHelperMoves(moves, count, e.helperIndex, e.threads);

    const Value startAlpha = alpha;
    Value best = -ValueInfinite;
    Square bestMove = NoSquare;
    for (int i = 0; i < count; ++i) {
        const Square m = moves[i].move;
        if (m == excluded)
            continue;
        const bool quiet = IsQuietMove(b, m);
        // A forced reply keeps the depth: the line goes on to its end.
        int newDepth = count == 1 ? depth : depth - 1;
        if (m == ttMove && ply > 0 && count > 1 && depth >= SingularMinDepth &&
            (entry->bound & BoundLower) != 0 && entry->depth >= depth - SingularEntryDepthSlack) {
            const Value ttValue = ValueFromTable(entry->value, ply);
            if (!IsProven(ttValue)) {
                const Value singularBeta = ttValue - SingularMarginPerDepth * depth;
                const Value v =
                    Search(e, (depth - 1) / 2, ply, singularBeta - 1, singularBeta, false, m);
                // The search of the other moves may have left a line here.
                e.pvLength[ply] = 0;
                if (e.budget.aborted)
                    return 0;
                if (v < singularBeta)
                    ++newDepth;
            }
        }
        int reduction = 0;
        if (depth >= ReductionMinDepth && i >= ReductionFirstMove && m != ttMove &&
            ReducibleMove(b, m, quiet, set == MoveSet::All))
            reduction = std::min(Reduction(depth, i) - (pvNode ? 1 : 0), newDepth);
        PrefetchBucket(e.tt, HashAfter(b, m));
        MakeMove(b, m);
        Value v;
        if (i == 0) {
            v = -Search(e, newDepth, ply + 1, -beta, -alpha, pvNode);
        } else {
            v = -Search(e, newDepth - reduction, ply + 1, -alpha - 1, -alpha, false);
            if (v > alpha && reduction > 0)
                v = -Search(e, newDepth, ply + 1, -alpha - 1, -alpha, false);
            if (v > alpha && v < beta && pvNode)
                v = -Search(e, newDepth, ply + 1, -beta, -alpha, true);
        }
        UndoMove(b);
        if (e.budget.aborted)
            return 0;
        if (v > best) {
            best = v;
            bestMove = m;
            if (v > alpha) {
                alpha = v;
                UpdatePv(e, ply, m);
                if (alpha >= beta) {
                    if (quiet)
                        RewardMove(e, m, depth, ply);
                    break;
                }
            }
        }
    }

    // A loss over the searched moves of a capped list is only likely: one
    // of the moves left out may hold. (Taken as proven, it ended the
    // other side's search with a win that was none.)
    if (capped && best <= -ValueProven)
        best = -ValueProven + 1;

    if (excluded != NoSquare)
        return best == -ValueInfinite ? alpha : best;
    const Bound bound = best >= beta ? BoundLower : best > startAlpha ? BoundExact : BoundUpper;
    Store(e.tt, b.hash, ValueToTable(best, ply), bound, depth, bestMove);
    return best;
}

// The reduction of the root's move `i` at `depth`, as the main line's below
// it. (The root's list is every move unless the other side has a flex-four
// threat to answer: a five to make or to block is decided before any
// search.)
int RootReduction(const Engine& e, Square m, int depth, size_t i) {
    const Board& b = e.board;
    if (depth < ReductionMinDepth || i < static_cast<size_t>(ReductionFirstMove) ||
        !ReducibleMove(b, m, IsQuietMove(b, m), !HasPlayableFlexFour(b, Opponent(b.toMove))))
        return 0;
    return Reduction(depth, static_cast<int>(i)) - 1;
}

// Searches one root move at `depth`; the child's value from the root side.
// A late root move that threatens no four is searched `reduction` plies
// shallower first, and again in full only if it beats alpha there.
Value SearchRootMove(Engine& e, RootMove& rm, int depth, Value alpha, Value beta, bool first,
                     int reduction) {
    Board& b = e.board;
    MakeMove(b, rm.move);
    Value v;
    if (first) {
        v = -Search(e, depth - 1, 1, -beta, -alpha, true);
    } else {
        v = -Search(e, depth - 1 - reduction, 1, -alpha - 1, -alpha, false);
        if (v > alpha && reduction > 0 && !e.budget.aborted)
            v = -Search(e, depth - 1, 1, -alpha - 1, -alpha, false);
        if (v > alpha && v < beta && !e.budget.aborted)
            v = -Search(e, depth - 1, 1, -beta, -alpha, true);
    }
    UndoMove(b);
    return v;
}

} // namespace

void ClearEngine(Engine& engine) {
    ClearTable(engine.tt);
    ResetVcfTable(engine.vcf);
    std::memset(engine.killers, 0, sizeof engine.killers);
    std::memset(engine.history, 0, sizeof engine.history);
    for (const std::unique_ptr<Engine>& helper : engine.helpers) {
        // The helpers share the buckets just cleared: their copies take the
        // cleared table, so that the block is not zeroed once a thread.
        helper->tt = engine.tt;
        ClearEngine(*helper);
    }
}

SearchReport Think(Engine& e, const SearchLimits& limits) {
    StartSearch(e, limits);
    SearchReport decided;
    if (DecideAtRoot(e, limits, decided))
        return decided;
    LaunchHelpers(e, limits);
    Deepening result = Deepen(e, limits);
    const HelperTotals totals = HaltHelpers(e, result);
    SearchReport report = Finish(e, result.move, result.value, result.depth, std::move(result.pv));
    report.nodes += totals.nodes;
    report.selDepth = std::max(report.selDepth, totals.selDepth);
    return report;
}

Deepening Deepen(Engine& e, const SearchLimits& limits) {
    // Iterative deepening
    Square bestMove = e.rootMoves[0].move;
    Value bestValue = 0;
    std::vector<Square> bestPv{bestMove};
    int depthDone = 0;
    IterationTimes times;
    const int maxDepth = limits.maxDepth > 0
                             ? std::min(limits.maxDepth, MaxSearchDepth)
                             : (limits.plan.maxDepth > 0 ? limits.plan.maxDepth : MaxSearchDepth);
    e.iterating = true;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        if (SkipsDepth(e, depth))
            continue;
        const int64_t iterationStart = limits.plan.timed ? ElapsedMs(e.budget) : 0;
        e.depthInProgress = depth;
        Value alpha = -ValueInfinite;
        const Value beta = ValueInfinite;
        int completed = 0;
        for (size_t i = 0; i < e.rootMoves.size(); ++i) {
            RootMove& rm = e.rootMoves[i];
            const Value v = SearchRootMove(e, rm, depth, alpha, beta, i == 0,
                                           RootReduction(e, rm.move, depth, i));
            if (e.budget.aborted)
                break;
            ++completed;
            if (i == 0 || v > alpha) {
                rm.value = v;
                rm.pv.assign(1, rm.move);
                for (int k = 0; k < e.pvLength[1]; ++k)
                    rm.pv.push_back(e.pv[1][k]);
                alpha = std::max(alpha, v);
                if (i > 0) {
                    // The new best goes first; the others keep their order.
                    std::rotate(e.rootMoves.begin(), e.rootMoves.begin() + static_cast<long>(i),
                                e.rootMoves.begin() + static_cast<long>(i) + 1);
                }
                ShowProgress(e, e.rootMoves[0].move);
            } else {
                rm.value = -ValueInfinite;
            }
        }
        if (completed > 0) {
            // Trusted: the first move of the iteration is the last best, so
            // whatever beat it in full is better still.
            const RootMove& top = e.rootMoves[0];
            times.stable = top.move == bestMove ? times.stable + 1 : 0;
            times.valueDrop = depth > 1 ? bestValue - top.value : 0;
            bestMove = top.move;
            bestValue = top.value;
            bestPv = top.pv;
        }
        if (e.budget.aborted)
            break;
        depthDone = depth;
        if (e.onReport) {
            const SearchReport report =
                ProgressReport(e, bestMove, bestValue, depthDone, bestPv, ElapsedMs(e.budget));
            e.nextReportMs = report.timeMs + ReportIntervalMs;
            e.onReport(report);
        }
        if (IsProven(bestValue))
            break;
        if (limits.plan.timed) {
            times.elapsedMs = ElapsedMs(e.budget);
            times.previousMs = times.lastMs;
            times.lastMs = times.elapsedMs - iterationStart;
            if (!BeginNextIteration(limits.plan, times))
                break;
        }
    }
    return {bestMove, bestValue, depthDone, std::move(bestPv)};
}

} // namespace plus
