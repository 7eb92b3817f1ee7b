#include "plus/swap2.h"

#include <cstdlib>

namespace plus {

namespace {

// The board with `stones` played in order, Black first.
void SetUp(Engine& engine, int size, const std::vector<Square>& stones) {
    ResetBoard(engine.board, size);
    for (size_t i = 0; i < stones.size(); ++i)
        PutStone(engine.board, stones[i], i % 2 == 0 ? Black : White);
    SetToMove(engine.board, stones.size() % 2 == 0 ? Black : White);
}

// A judging search from the side to move's view.
SearchReport Judge(Engine& engine) {
    SearchLimits limits;
    limits.maxNodes = Swap2JudgeNodes;
    limits.plan.timed = false;
    return Think(engine, limits);
}

// How far from even the position after `stones` is, the side to move's value
// alongside.
struct Balance {
    Value value = 0;
    int distance = 0;
};

Balance Weigh(Engine& engine, int size, const std::vector<Square>& stones) {
    SetUp(engine, size, stones);
    const Value value = Judge(engine).value;
    return {value, std::abs(value)};
}

bool Taken(const std::vector<Square>& stones, Square s) {
    for (Square t : stones)
        if (t == s)
            return true;
    return false;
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
Square BalancingStone(Engine& engine, int size, std::vector<Square> stones) {
    Square best = NoSquare;
    int bestDistance = 0;
    for (Square s : Candidates(size, stones)) {
        stones.push_back(s);
        const Balance balance = Weigh(engine, size, stones);
        stones.pop_back();
        if (best == NoSquare || balance.distance < bestDistance) {
            best = s;
            bestDistance = balance.distance;
        }
    }
    return best;
}

// No stone yet: Black in the centre, White beside it (straight or
// diagonal), and the third stone where the position comes out nearest even.
Swap2Answer Opening(Engine& engine, int size) {
    const int centre = size / 2;
    const Square first = MakeSquare(centre, centre);
    Swap2Answer best;
    int bestDistance = 0;
    for (const Square second :
         {MakeSquare(centre + 1, centre), MakeSquare(centre + 1, centre + 1)}) {
        const Square third = BalancingStone(engine, size, {first, second});
        SetUp(engine, size, {first, second, third});
        const int distance = std::abs(Judge(engine).value);
        if (best.stones.empty() || distance < bestDistance) {
            best.stones = {first, second, third};
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

Swap2Answer DecideSwap2(Engine& engine, int size, const std::vector<Square>& stones) {
    // Every decision starts from the same tables, so that it repeats.
    ClearEngine(engine);
    Swap2Answer answer;
    if (stones.empty()) {
        answer = Opening(engine, size);
    } else {
        SetUp(engine, size, stones);
        const SearchReport white = Judge(engine);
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
            answer.stones = {white.best, BalancingStone(engine, size, laid)};
        }
    }
    std::vector<Square> laid = stones;
    laid.insert(laid.end(), answer.stones.begin(), answer.stones.end());
    SetUp(engine, size, laid);
    return answer;
}

} // namespace plus
