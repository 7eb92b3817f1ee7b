#include "plus/timeman.h"

#include <algorithm>

#include "common/platform.h"
#include "common/ticks.h"

namespace plus {

namespace {

// Below 0.9 of the turn limit with room to spare: the manager measures the
// turn from its own side of the pipe (at 5 s a move 0.9 less the latency was
// measured at 0.897 there).
constexpr double TurnHardShare = 0.88;
// Pipe and wake-up latency taken off every turn limit.
constexpr int64_t TurnLatencyMs = 20;
// Iterations: once the best move has held for this many, a spread plan
// spends only this share of its optimum; a new best move or a value that
// fell by this margin stretches it.
constexpr int StableIterations = 3;
constexpr double StableShare = 0.6;
constexpr double BestChangedStretch = 1.5;
constexpr int32_t ValueDropMargin = 30;
constexpr double ValueDropStretch = 1.3;
// The next iteration takes the last one's time times its growth over the one
// before, within these bounds (and the default when the last two were too
// quick to time); under a spread plan it begins only where this share of it
// fits before the hard limit, about what its first root move takes. Under a
// turn limit alone any start is worth it: what the turn leaves is lost,
// and a cut iteration still searches the best move deeper and may find a
// better one.
constexpr double MinGrowth = 1.5;
constexpr double MaxGrowth = 8.0;
constexpr double DefaultGrowth = 3.0;
constexpr double SpreadFirstMoveShare = 0.5;
constexpr double TurnFirstMoveShare = 0.0;
// Kept back from the time left: process start-up, pipe latency, the
// manager's own bookkeeping, and a share for the clock's granularity.
constexpr int64_t MatchReserveMs = 80;
constexpr double MatchReserveShare = 0.03;
// The moves still to play are estimated from the stones on the board, but
// never below this, so the early moves do not spend the game.
constexpr int MinMovesToGo = 20;
constexpr int ExpectedGameStones = 120;
// One move may take this many times its share of the match, and no more
// than this share of what is left.
constexpr double MaximumOverOptimum = 4.0;
constexpr double MatchMaximumShare = 0.25;
// timeout_turn 0: a small fixed depth under a short hard stop.
constexpr int ZeroTurnDepth = 2;
constexpr int64_t ZeroTurnHardMs = 20;
// The least a hard limit may be: below it the root threat search alone runs.
constexpr int64_t MinimumHardMs = 1;

} // namespace

TimePlan PlanMove(const TimeControl& control, int stones, int boardCells) {
    TimePlan plan;
    if (control.turnMs == 0) {
        plan.maxDepth = ZeroTurnDepth;
        plan.optimumMs = plan.maximumMs = ZeroTurnHardMs;
        return plan;
    }
    const bool turnLimited = control.turnMs > 0 && control.turnMs < UnlimitedMs;
    const bool matchLimited = control.matchMs > 0 && control.matchMs < UnlimitedMs &&
                              control.timeLeftGiven && control.timeLeftMs < UnlimitedMs;
    if (!turnLimited && !matchLimited) {
        plan.timed = false;
        return plan;
    }
    int64_t optimum = INT64_MAX;
    int64_t maximum = INT64_MAX;
    if (turnLimited) {
        const int64_t hard =
            static_cast<int64_t>(static_cast<double>(control.turnMs) * TurnHardShare) -
            TurnLatencyMs;
        // Alone, the turn limit is the optimum too: the prediction of the
        // next iteration decides.
        maximum = optimum = std::max(hard, MinimumHardMs);
    }
    if (matchLimited) {
        const int64_t left = std::max<int64_t>(control.timeLeftMs, 0);
        const int64_t available = std::max<int64_t>(
            left - MatchReserveMs -
                static_cast<int64_t>(static_cast<double>(left) * MatchReserveShare),
            0);
        const int stonesLeft = std::min(ExpectedGameStones, boardCells) - stones;
        const int movesToGo = std::max(MinMovesToGo, stonesLeft / 2);
        const int64_t share = available / movesToGo;
        const int64_t matchMaximum =
            std::min(static_cast<int64_t>(static_cast<double>(share) * MaximumOverOptimum),
                     static_cast<int64_t>(static_cast<double>(available) * MatchMaximumShare));
        plan.spread = share < optimum;
        optimum = std::min(optimum, share);
        maximum = std::min(maximum, std::max(matchMaximum, MinimumHardMs));
    }
    plan.maximumMs = maximum;
    plan.optimumMs = std::min(optimum, maximum);
    return plan;
}

bool BeginNextIteration(const TimePlan& plan, const IterationTimes& times) {
    double scale = 1.0;
    if (times.stable == 0)
        scale *= BestChangedStretch;
    if (times.valueDrop >= ValueDropMargin)
        scale *= ValueDropStretch;
    if (plan.spread && times.stable >= StableIterations)
        scale *= StableShare;
    if (!plan.spread)
        scale = std::max(scale, 1.0);
    const double soft =
        std::min(static_cast<double>(plan.optimumMs) * scale, static_cast<double>(plan.maximumMs));
    const auto elapsed = static_cast<double>(times.elapsedMs);
    if (elapsed >= soft)
        return false;
    double growth = DefaultGrowth;
    if (times.previousMs > 0)
        growth =
            std::clamp(static_cast<double>(times.lastMs) / static_cast<double>(times.previousMs),
                       MinGrowth, MaxGrowth);
    const double next = static_cast<double>(times.lastMs) * growth;
    const double share = plan.spread ? SpreadFirstMoveShare : TurnFirstMoveShare;
    return elapsed + next * share < static_cast<double>(plan.maximumMs);
}

void StartBudget(SearchBudget& budget) {
    budget.nodes = 0;
    budget.teamNodes = nullptr;
    budget.nodesAdded = 0;
    budget.aborted = false;
    budget.startTick = TickCount();
    budget.clock = ClockChecks{};
    budget.clock.lastTick = budget.startTick;
}

int64_t ElapsedMs(const SearchBudget& budget) {
    return static_cast<int64_t>(ElapsedTicks(TickCount(), budget.startTick));
}

namespace {

// A clock check: the next one scheduled from the milliseconds since the one
// before (none read: the search is not timed); true when the hard limit is
// spent.
bool CheckClock(SearchBudget& budget) {
    ClockChecks& clock = budget.clock;
    uint32_t since = 0;
    uint32_t now = 0;
    if (budget.plan.timed || budget.onClockCheck) {
        now = TickCount();
        since = ElapsedTicks(now, clock.lastTick);
        clock.lastTick = now;
        if (budget.onClockCheck)
            budget.onClockCheck(now);
    }
    if (since <= 1)
        clock.interval = std::min(clock.interval * 2, MaxClockInterval);
    else
        clock.interval =
            std::clamp<uint64_t>((budget.nodes - clock.lastNode) / since, 1, MaxClockInterval);
    clock.lastNode = budget.nodes;
    clock.nextNode = budget.nodes + clock.interval;
    return budget.plan.timed &&
           static_cast<int64_t>(ElapsedTicks(now, budget.startTick)) >= budget.plan.maximumMs;
}

} // namespace

uint64_t SearchedNodes(const SearchBudget& budget) {
    if (budget.teamNodes == nullptr)
        return budget.nodes;
    return budget.teamNodes->load(std::memory_order_relaxed) + budget.nodes - budget.nodesAdded;
}

bool CountNode(SearchBudget& budget) {
    if (budget.aborted)
        return true;
    ++budget.nodes;
    if (budget.teamNodes != nullptr && budget.nodes - budget.nodesAdded >= TeamNodeBatch) {
        budget.teamNodes->fetch_add(budget.nodes - budget.nodesAdded, std::memory_order_relaxed);
        budget.nodesAdded = budget.nodes;
    }
    const bool clockDue = budget.nodes >= budget.clock.nextNode;
    // A host without threads (the web page) gets its turn here, and may
    // hand over a stop that the check below then sees.
    if (clockDue)
        PauseForHost();
    if (budget.maxNodes != 0 && SearchedNodes(budget) >= budget.maxNodes)
        budget.aborted = true;
    else if (budget.stop != nullptr && budget.stop->load(std::memory_order_relaxed))
        budget.aborted = true;
    else if (clockDue && CheckClock(budget))
        budget.aborted = true;
    return budget.aborted;
}

} // namespace plus
