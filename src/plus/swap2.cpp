#include "plus/swap2.h"

#include <algorithm>
#include <cstdlib>

#include "common/platform.h"
#include "common/ticks.h"

namespace plus {

namespace {

// One decision's judging: the engine it searches with, the board size, and
// its time (budgetMs 0: none, the node budget alone) counted from startTick.
struct Judging {
    Engine& engine;
    int size;
    int64_t budgetMs;
    uint32_t startTick;
};

int64_t SpentMs(const Judging& j) {
    return static_cast<int64_t>(ElapsedTicks(TickCount(), j.startTick));
}

// Once the decision's time is spent, no further candidate is judged.
bool OutOfTime(const Judging& j) {
    return j.budgetMs > 0 && SpentMs(j) >= j.budgetMs;
}

// The board with `stones` played in order, Black first.
void SetUp(Engine& engine, int size, const std::vector<Square>& stones) {
    ResetBoard(engine.board, size);
    for (size_t i = 0; i < stones.size(); ++i)
        PutStone(engine.board, stones[i], i % 2 == 0 ? Black : White);
    SetToMove(engine.board, stones.size() % 2 == 0 ? Black : White);
}

// A judging search of the position after `stones`, from the side to move's
// view, within the node budget and what is left of the decision's time. It
// starts from clean tables, so that a judgement does not depend on the
// candidates judged before it and a position is judged alike every time.
SearchReport Judge(const Judging& j, const std::vector<Square>& stones) {
    ClearEngine(j.engine);
    SetUp(j.engine, j.size, stones);
    SearchLimits limits;
    limits.maxNodes = Swap2JudgeNodes;
    limits.plan.timed = j.budgetMs > 0;
    limits.plan.optimumMs = limits.plan.maximumMs = j.budgetMs;
    // The whole decision keeps to the budget, counted from its start.
    limits.fromStartTick = true;
    limits.startTick = j.startTick;
    return Think(j.engine, limits);
}

bool Taken(const std::vector<Square>& stones, Square s) {
    return std::find(stones.begin(), stones.end(), s) != stones.end();
}

// Empty cells near the stones, in row order.
std::vector<Square> Candidates(int size, const std::vector<Square>& stones) {
    std::vector<Square> cells;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Square s = MakeSquare(x, y);
            if (Taken(stones, s))
                continue;
            for (Square t : stones) {
                if (std::abs(SquareX(t) - x) <= Swap2CandidateReach &&
                    std::abs(SquareY(t) - y) <= Swap2CandidateReach) {
                    cells.push_back(s);
                    break;
                }
            }
        }
    }
    return cells;
}

// The stone among the candidates after which the position is nearest even.
Square BalancingStone(const Judging& j, std::vector<Square> stones) {
    Square best = NoSquare;
    int bestDistance = 0;
    for (Square s : Candidates(j.size, stones)) {
        if (best != NoSquare && OutOfTime(j))
            break;
        stones.push_back(s);
        const int distance = std::abs(Judge(j, stones).value);
        stones.pop_back();
        if (best == NoSquare || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

// No stone yet: Black in the centre, White beside it (straight or
// diagonal), and the third stone where the position comes out nearest even.
Swap2Answer Opening(const Judging& j) {
    const int centre = j.size / 2;
    const Square first = MakeSquare(centre, centre);
    Swap2Answer best;
    int bestDistance = 0;
    for (const Square second :
         {MakeSquare(centre + 1, centre), MakeSquare(centre + 1, centre + 1)}) {
        if (!best.stones.empty() && OutOfTime(j))
            break;
        const Square third = BalancingStone(j, {first, second});
        const int distance = std::abs(Judge(j, {first, second, third}).value);
        if (best.stones.empty() || distance < bestDistance) {
            best.stones = {first, second, third};
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

Swap2Answer DecideSwap2(Engine& engine, int size, const std::vector<Square>& stones,
                        int64_t budgetMs) {
    const Judging j{engine, size, budgetMs, TickCount()};
    // Every decision starts from the same tables, so that it repeats.
    ClearEngine(engine);
    Swap2Answer answer;
    if (stones.empty()) {
        answer = Opening(j);
    } else {
        const SearchReport white = Judge(j, stones);
        if (stones.size() == 5) {
            // The choice of colour: White to move unless Black is ahead.
            if (white.value < 0)
                answer.swap = true;
            else
                answer.stones = {white.best};
        } else if (white.value > Swap2BalancedMargin) {
            answer.stones = {white.best};
        } else if (white.value < -Swap2BalancedMargin) {
            answer.swap = true;
        } else {
            // Even: White's best and a Black stone that keeps it even, and
            // the other side chooses.
            std::vector<Square> laid = stones;
            laid.push_back(white.best);
            answer.stones = {white.best, BalancingStone(j, laid)};
        }
    }
    std::vector<Square> laid = stones;
    laid.insert(laid.end(), answer.stones.begin(), answer.stones.end());
    SetUp(engine, size, laid);
    return answer;
}

} // namespace plus
