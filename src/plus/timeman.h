// Time management: from the turn limit, the match limit and the time left,
// an optimum time (where the search stops starting new iterations) and a
// hard maximum (where it stops in the middle of one) for each move; and the
// budget a running search counts its nodes against.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace plus {

// What the manager has said about the clock, as the protocol's INFO keys.
struct TimeControl {
    int64_t turnMs = 5000;  // timeout_turn; 0: answer at once
    int64_t matchMs = 0;    // timeout_match; 0: no limit for the game
    int64_t timeLeftMs = 0; // time_left; meaningful once given
    bool timeLeftGiven = false;
};

// The protocol's "no limit" value of every time key.
constexpr int64_t UnlimitedMs = 2147483647;

struct TimePlan {
    bool timed = true;     // false: only depth and node limits end the search
    int64_t optimumMs = 0; // no new iteration once this (scaled as the position asks) is spent
    int64_t maximumMs = 0; // the search stops here wherever it is
    int maxDepth = 0;      // 0: none from the clock (turn 0 sets a small one)
    // The match clock set the optimum: time this move leaves is spent on
    // later ones, so a settled position may stop short of it. Without it
    // (a turn limit alone) time left over is lost, and the optimum is only
    // ever stretched.
    bool spread = false;
};

// The plan for one move, `stones` being the stones on the board.
TimePlan PlanMove(const TimeControl& control, int stones, int boardCells);

// What the iterative deepening knows once an iteration is complete.
struct IterationTimes {
    int64_t elapsedMs = 0;  // since the search began
    int64_t lastMs = 0;     // the iteration just completed
    int64_t previousMs = 0; // the one before it; 0: none (or too quick to time)
    int stable = 0;         // iterations the best move has held since it last changed
    int32_t valueDrop = 0;  // how far the value fell in the last iteration (<= 0: it did not)
};

// Whether the next iteration begins: while the optimum, stretched when the
// best move has just changed or the value fell and shrunk when the best move
// has held, is not spent, and (where the plan spreads the match) the next
// iteration, predicted from the last one's time and its growth, is likely to
// get through its first root move before the hard limit. A turn limit alone
// is spent to its hard limit.
bool BeginNextIteration(const TimePlan& plan, const IterationTimes& times);

// How often a search reads the clock: by elapsed time, whatever the node
// rate. The first reading comes after FirstClockInterval nodes; while the
// readings come at most a millisecond apart the interval doubles, up to
// MaxClockInterval; once two readings lie further apart, the interval is the
// nodes of one millisecond at the rate just measured. A search on the
// scripted clock repeats exactly, and one on a clock that stands still
// reads it every MaxClockInterval nodes.
constexpr uint64_t FirstClockInterval = 16;
constexpr uint64_t MaxClockInterval = 1024;
struct ClockChecks {
    uint64_t interval = FirstClockInterval;
    uint64_t nextNode = FirstClockInterval; // the node count of the next reading
    uint64_t lastNode = 0;
    uint32_t lastTick = 0; // the reading before
};

// The nodes a thread of a search of several threads counts before it adds
// them to the team's count: the node limit of such a search may be passed by
// up to this many nodes of each thread.
constexpr uint64_t TeamNodeBatch = 256;

// A running search's node count and limits. Nodes are counted exactly; the
// clock is read through the platform's TickCount at the clock checks, and at
// each of them a host without threads gets its turn (the platform's
// PauseForHost, which does nothing for a native engine).
struct SearchBudget {
    uint64_t nodes = 0;
    uint64_t maxNodes = 0; // 0: no limit
    // A search of several threads: the count of every thread's nodes, to
    // which each adds its own in batches of TeamNodeBatch (`nodesAdded` of
    // them so far); maxNodes then holds for the count. nullptr: this
    // thread's nodes alone.
    std::atomic<uint64_t>* teamNodes = nullptr;
    uint64_t nodesAdded = 0;
    uint32_t startTick = 0;
    TimePlan plan;
    const std::atomic<bool>* stop = nullptr; // set by another thread to end the search
    bool aborted = false;
    ClockChecks clock;
    // Called at each clock check with the tick read (the clock is then read
    // for an untimed search too); empty: none.
    std::function<void(uint32_t)> onClockCheck;
};

// The nodes searched so far: the thread's own or, in a search of several
// threads, every thread's (the team's count and this thread's not added to
// it yet; each other thread may hold back up to a batch). These count
// against maxNodes, and progress reports show them.
uint64_t SearchedNodes(const SearchBudget& budget);

// Starts the budget's clock now.
void StartBudget(SearchBudget& budget);
// Milliseconds since the budget started.
int64_t ElapsedMs(const SearchBudget& budget);
// Counts one node; true once the search must end (and from then on).
bool CountNode(SearchBudget& budget);

} // namespace plus
