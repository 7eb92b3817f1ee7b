/*
 * Searches the game tree with alpha-beta, putting a stone on a fresh board copy at each node and
 * valuing the result with the full ScoreBoard scan. Values are seen from the engine's side:
 * replies to an opponent stone raise alpha, replies to an engine stone lower beta. The root
 * instead fills rootList and returns the number of candidates.
 */
#include "reference/reference_search.h"

#include <algorithm>
#include <cmath>

#include "common/platform.h"
#include "common/ticks.h"
#include "reference/reference_analysis.h"

namespace classic::reference {

int32_t MinMax(SearchContext& context, const CandidateMove& move, int32_t colour,
               const Board& board, int32_t ply, int32_t alpha, int32_t beta, MoveList& rootList,
               int32_t depthLimit) {
    ++context.nodeCount;
    const int32_t d = ply + 1;
    const int32_t limit = depthLimit;

    Board copy = board;
    copy[move.x][move.y] = colour;

    // Tested before the five check, so a five made at the limit is valued by ScoreBoard. Passing d
    // + 100 skips the crossing bonuses and the sort, which run only below depth 6.
    if (d >= limit) {
        MoveList leafList;
        return reference::ScoreBoard(copy, leafList, d + 100, colour, context.turnTimeout);
    }

    // An earlier engine five scores higher: with limit 6 it is worth 2000 at d = 3 but 1500 at d =
    // 4.
    if (d > 1 && FiveInRow(colour, copy, move) == 1)
        return colour == CellOwn ? 500 * (limit - d + 1) : 500 * (d + 1 - limit);
    const uint32_t now = TickCount();
    if (d > 1 && SignedElapsedTicks(now, context.turnStartTick) > TurnAllowance(context))
        return timeUpValue;

    MoveList list;
    const int32_t value = reference::ScoreBoard(copy, list, d, colour, context.turnTimeout);
    int32_t n = MoveCount(list);

    // A root with one candidate has nothing to compare: play it unsearched.
    if (d == 1 && n == 1) {
        rootList.resize(2);
        rootList[0].score = 1;
        rootList[1].x = list[1].x;
        rootList[1].y = list[1].y;
        rootList[1].score = value;
        return 1;
    }

    // The count may change here, and each child is then searched to its own depthLimit.
    n = AssignDepthLimits(context, list.data(), n, d, now);
    if (n == 0 && d > 1)
        return value;
    if (d == 1) {
        rootList.resize(static_cast<size_t>(n) + 1);
        rootList[0].score = n;
    }

    const int32_t childColour = OtherColour(colour);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t result = reference::MinMax(context, list[i], childColour, copy, d, alpha,
                                                 beta, rootList, list[i].depthLimit);
        if (colour == CellOpponent) {
            if (d == 1) {
                // The root keeps every candidate's value and never cuts off;
                // each next candidate is searched against the one before it.
                rootList[i].x = list[i].x;
                rootList[i].y = list[i].y;
                rootList[i].score = result;
                alpha = result;
            } else {
                alpha = std::max(alpha, result);
                if (alpha >= beta)
                    return beta;
            }
        } else {
            beta = std::min(beta, result);
            if (beta <= alpha)
                return alpha;
        }
    }
    if (d == 1)
        return n;
    return colour == CellOpponent ? alpha : beta;
}

// Inside this namespace MinMax names the node above, so that is the search handed to
// DecideMoveWith.
std::string DecideMove(Board& board, GameState& state) {
    return DecideMoveWith(board, state, MinMax);
}

} // namespace classic::reference
