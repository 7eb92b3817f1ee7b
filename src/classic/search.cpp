#include "classic/search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "classic/position.h"
#include "common/platform.h"
#include "common/ticks.h"

namespace classic {

MoveList rootMoves(1);
SearchStats searchStats;
namespace {

SearchRun searchRun;

} // namespace

void ResetSearchRun() {
    searchRun.position = Position{};
    ClearScratch(searchRun.scratch);
    // The per-depth lists keep their room: a node writes its list before it
    // reads it, so what they held before carries nothing into a new search.
    searchRun.firstDepth = 1;
    searchRun.allowed = 0;
}

SearchContext ContextFromGame(const GameState& state) {
    SearchContext context;
    context.turnTimeout = state.turnTimeout;
    context.matchTimeout = state.matchTimeout;
    context.turnStartTick = state.turnStartTick;
    context.thinkStartTick = state.thinkStartTick;
    context.timeUsed = state.timeUsed;
    context.timeLeft = state.timeLeft;
    context.timeLeftKept = state.timeLeftKept;
    return context;
}

int32_t TurnAllowance(const SearchContext& context) {
    const int32_t limit = context.timeLeftKept == 1
                              ? std::min(context.turnTimeout, context.timeLeft)
                              : context.turnTimeout;
    return static_cast<int32_t>(std::lround(TimeCutShare * limit));
}

std::string MoveText(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

int32_t OtherColour(int32_t colour) {
    return colour == CellOwn ? CellOpponent : CellOwn;
}

// The depth tables: fixed by the design, not tuned (see search.h).
int32_t AssignDepthLimits(const SearchContext& context, CandidateMove* list, int32_t n, int32_t d,
                          uint32_t now) {
    int32_t depthAdjust = 0;
    if (n > 7)
        depthAdjust = -2;
    // The game clock: when this decision, at its pace so far, would take the
    // game's total past 80 % of the match limit, search shallower.
    const double thinkElapsed = SignedElapsedTicks(now, context.thinkStartTick);
    if (1.5 * thinkElapsed + context.timeUsed > 0.8 * context.matchTimeout)
        depthAdjust -= 2;

    if (context.turnTimeout < 6000) {
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t s = list[i].score;
            if (s >= LevelFour)
                list[i].depthLimit = depthAdjust + 15;
            else if (s >= LevelOpenTwo)
                list[i].depthLimit = depthAdjust + 7;
            else
                list[i].depthLimit = 5;
        }
        return n;
    }

    // Long turns: fours are followed far, and once a stronger formation has
    // been seen the weaker candidates after it are only glanced at, or dropped
    // when their limit would not reach this node's depth.
    bool fourSeen = false;
    bool openThreeSeen = false;
    bool closedThreeSeen = false;
    bool openTwoSeen = false;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t s = list[i].score;
        int32_t limit;
        if (s >= LevelFour) {
            list[i].depthLimit = 35;
            fourSeen = true;
            continue;
        }
        if (s >= LevelOpenThree) {
            limit = depthAdjust + 11;
            openThreeSeen = true;
        } else if (s >= LevelClosedThree) {
            limit = (openThreeSeen || fourSeen) ? 5 : depthAdjust + 9;
            closedThreeSeen = true;
        } else if (s >= LevelOpenTwo) {
            limit = (closedThreeSeen || openThreeSeen || fourSeen) ? 5 : depthAdjust + 7;
            openTwoSeen = true;
        } else {
            limit =
                (fourSeen || openThreeSeen || closedThreeSeen || openTwoSeen) ? 5 : depthAdjust + 7;
        }
        list[i].depthLimit = limit;
        if (limit < d)
            return i - 1;
    }
    return n;
}

namespace {

int32_t ExpandNode(SearchContext& context, int32_t colour, int32_t d, int32_t alpha, int32_t beta,
                   MoveList& rootList, uint32_t now);

// One node. A leaf, a five and a search out of time need only the stone
// itself; otherwise the stone goes on the Position, the node is searched and
// the stone comes off again.
int32_t SearchNode(SearchContext& context, const CandidateMove& move, int32_t colour, int32_t ply,
                   int32_t alpha, int32_t beta, MoveList& rootList, int32_t depthLimit) {
    ++context.nodeCount;
    const int32_t d = ply + 1;
    const int32_t limit = depthLimit;
    // The cell is kept apart: `move` may be an entry of rootList, which the
    // root resizes.
    const int32_t x = move.x;
    const int32_t y = move.y;

    // Leaf: only the value counts.
    if (d >= limit)
        return ValueAfterStone(searchRun.position, x, y, colour, context.turnTimeout);

    // Below the root a five ends the node before the clock is even read;
    // then the turn's clock. The one reading also serves the depth limits.
    if (d > 1 && FiveThroughStone(searchRun.position, x, y, colour) == 1)
        return colour == CellOwn ? 500 * (limit - d + 1) : 500 * (d + 1 - limit);
    const uint32_t now = TickCount();
    if (d > 1 && SignedElapsedTicks(now, context.turnStartTick) > searchRun.allowed)
        return timeUpValue;

    const int32_t previous = SetCell(searchRun.position, x, y, colour);
    const int32_t value = ExpandNode(context, colour, d, alpha, beta, rootList, now);
    SetCell(searchRun.position, x, y, previous);
    return value;
}

// The rest of an interior node, with its stone on the Position: the analysis,
// the depth limits and the children.
int32_t ExpandNode(SearchContext& context, int32_t colour, int32_t d, int32_t alpha, int32_t beta,
                   MoveList& rootList, uint32_t now) {
    CandidateMove* list = searchRun.lists[d - searchRun.firstDepth].data();
    const int32_t value = AnalysePosition(searchRun.position, searchRun.scratch, list, d, colour,
                                          context.turnTimeout);
    int32_t n = list[0].score;

    // A root with one candidate has nothing to compare: play it unsearched.
    if (d == 1 && n == 1) {
        rootList.resize(2);
        rootList[0].score = 1;
        rootList[1].x = list[1].x;
        rootList[1].y = list[1].y;
        rootList[1].score = value;
        return 1;
    }

    n = AssignDepthLimits(context, list, n, d, now);
    if (n == 0 && d > 1)
        return value;
    if (d == 1) {
        rootList.resize(static_cast<size_t>(n) + 1);
        rootList[0].score = n;
    }

    const int32_t childColour = OtherColour(colour);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t result =
            SearchNode(context, list[i], childColour, d, alpha, beta, rootList, list[i].depthLimit);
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

} // namespace

int32_t MinMax(SearchContext& context, const CandidateMove& move, int32_t colour,
               const Board& board, int32_t ply, int32_t alpha, int32_t beta, MoveList& rootList,
               int32_t depthLimit) {
    SetupPosition(searchRun.position, board);
    searchRun.firstDepth = ply + 1;
    searchRun.allowed = TurnAllowance(context);
    // Every candidate's limit is 35 at most, so no node below this one that
    // still has children lies deeper than 34.
    const int32_t deepest = std::max(searchRun.firstDepth, 34);
    const auto needed = static_cast<size_t>(deepest - searchRun.firstDepth + 1);
    if (searchRun.lists.size() < needed)
        searchRun.lists.resize(needed);
    return SearchNode(context, move, colour, ply, alpha, beta, rootList, depthLimit);
}

namespace {

// The second-move rule: a diagonal neighbour of the opponent's opening stone,
// one step toward the middle in each coordinate. On the middle lines the step
// is outward, except where that would leave the board.
CandidateMove SecondMoveCell(const CandidateMove& opponent) {
    const int32_t x = opponent.x;
    const int32_t y = opponent.y;
    CandidateMove answer;
    if (x >= 11 && y >= 11) {
        answer.x = x - 1;
        answer.y = y - 1;
    } else if (x <= 9 && y <= 9) {
        answer.x = x + 1;
        answer.y = y + 1;
    } else if (x >= 11 && y <= 9) {
        answer.x = x - 1;
        answer.y = y + 1;
    } else if (x <= 9 && y >= 11) {
        answer.x = x + 1;
        answer.y = y - 1;
    } else {
        answer.x = x == PlayLast ? x - 1 : x + 1;
        answer.y = y == PlayLast ? y - 1 : y + 1;
    }
    return answer;
}

bool HoldsAnyStone(const Board& board) {
    for (int32_t i = PlayFirst; i <= PlayLast; ++i)
        for (int32_t j = PlayFirst; j <= PlayLast; ++j)
            if (board[i][j] == CellOwn || board[i][j] == CellOpponent)
                return true;
    return false;
}

} // namespace

std::string AnswerSecondMove(Board& board, const CandidateMove& opponent) {
    const CandidateMove answer = SecondMoveCell(opponent);
    board[answer.x][answer.y] = CellOwn;
    return MoveText(answer.x - 1, answer.y - 1);
}

std::string DecideMove(Board& board, GameState& state) {
    return DecideMoveWith(board, state, MinMax);
}

std::string DecideMoveWith(Board& board, GameState& state, NodeSearch search) {
    state.thinkStartTick = TickCount();
    searchStats.lastNodeCount = 0;
    if (state.moveCount == 2) {
        const CandidateMove& opponent = state.lastOpponentMove;
        if (InPlayingArea(opponent.x, opponent.y) &&
            board[opponent.x][opponent.y] == CellOpponent) {
            const CandidateMove answer = SecondMoveCell(opponent);
            if (InPlayingArea(answer.x, answer.y) && board[answer.x][answer.y] == CellEmpty)
                return AnswerSecondMove(board, opponent);
        } else if (!HoldsAnyStone(board)) {
            // No stone to answer, and none at all: the engine opens the game
            // at the centre, as BEGIN does.
            board[CentreCell][CentreCell] = CellOwn;
            return MoveText(CentreCell - 1, CentreCell - 1);
        }
    }
    return SearchRoot(board, state, search);
}

std::string SearchRoot(Board& board, GameState& state, NodeSearch search) {
    const uint32_t searchStart = TickCount();
    SearchContext context = ContextFromGame(state);
    const int32_t count = search(context, state.lastOpponentMove, CellOpponent, board, 0,
                                 -SearchInfinity, SearchInfinity, rootMoves, RootDepthLimit);
    // The account saturates instead of wrapping: after 2^31 ms of thinking in
    // one process it stays at its largest value, an exhausted match clock.
    const int64_t total =
        static_cast<int64_t>(state.timeUsed) + SignedElapsedTicks(TickCount(), searchStart);
    state.timeUsed = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    searchStats.lastNodeCount = context.nodeCount;
    searchStats.totalNodeCount += context.nodeCount;
    return ChooseFinalMove(board, state, rootMoves, count);
}

std::string ChooseFinalMove(Board& board, GameState& state, const MoveList& rootList,
                            int32_t count) {
    int32_t best = -SearchInfinity;
    for (int32_t i = 1; i <= count; ++i)
        best = std::max(best, rootList[i].score);

    int32_t x = 0;
    int32_t y = 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (rootList[i].score == best) {
            x = rootList[i].x;
            y = rootList[i].y;
            break;
        }
    }

    if (x == 0) {
        // Nothing searched: a uniformly random empty cell.
        CandidateMove empty[400];
        uint32_t k = 0;
        for (int32_t i = PlayFirst; i <= PlayLast; ++i)
            for (int32_t j = PlayFirst; j <= PlayLast; ++j)
                if (board[i][j] == CellEmpty) {
                    empty[k].x = i;
                    empty[k].y = j;
                    ++k;
                }
        if (k == 0)
            return BoardFullReply;
        const CandidateMove& pick = empty[RandomUpTo(k - 1)];
        x = pick.x;
        y = pick.y;
    }

    ++state.moveCount;
    board[x][y] = CellOwn;
    return MoveText(x - 1, y - 1);
}

} // namespace classic
