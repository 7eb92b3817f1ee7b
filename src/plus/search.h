// Plus's search: iterative deepening over a principal-variation alpha-beta
// search with a transposition table, threat-narrowed move lists, killers and
// history, late-move reductions, and VCF at the root and at the horizon.
// All mutable state of a search lives in one Engine record; the search stops
// on its node and time budget or when another thread sets `stop`, and keeps
// its best move so far where a protocol layer can read it. A search of
// several threads (lazy SMP, parallel.h) runs the iterative deepening on
// each, every thread with an Engine record of its own over one shared table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "plus/board.h"
#include "plus/threats.h"
#include "plus/timeman.h"
#include "plus/tt.h"
#include "plus/types.h"

namespace plus {

struct SearchLimits {
    int maxDepth = 0;      // 0: no depth limit
    uint64_t maxNodes = 0; // 0: no node limit
    TimePlan plan;         // plan.timed false: no clock
    // Root moves left out (the protocol's n-best search asks for the best
    // move after these).
    std::vector<Square> excluded;
    // The plan's times count from this tick rather than from the search's
    // own start: searches that share one turn (n-best, swap2) keep to it.
    bool fromStartTick = false;
    uint32_t startTick = 0;
};

// What a finished search hands back; the protocol formats it.
struct SearchReport {
    Square best = NoSquare;
    Value value = 0;
    int depth = 0;    // the last iteration completed (0 for a move found without one)
    int selDepth = 0; // the deepest ply reached
    uint64_t nodes = 0;
    int64_t timeMs = 0;
    std::vector<Square> pv;
};

struct RootMove {
    Square move = NoSquare;
    Value value = -ValueInfinite;
    std::vector<Square> pv;
};

constexpr int MaxSearchDepth = 64;
constexpr int64_t ReportIntervalMs = 500;

// What the iterative deepening of one thread ends with.
struct Deepening {
    Square move = NoSquare;
    Value value = 0;
    int depth = 0; // the last iteration completed
    std::vector<Square> pv;
};

// The search threads one search may have.
constexpr int MaxSearchThreads = 256;

// The record of a search thread. The main thread's record (the one the
// protocol layer holds) owns the table, the stop flag, the listener and the
// helper threads' records; a helper's record has the board, the move
// statistics, the VCF table and the budget of its own thread, and a copy of
// the table that shares the main record's entries for the length of one
// search.
struct Engine {
    Board board;
    TranspositionTable tt;
    VcfTable vcf;
    SearchBudget budget;
    std::atomic<bool> stop{false};
    // Progress for a protocol layer: the best move so far.
    std::atomic<int> progressMove{NoSquare};
    // Called on the searching thread each time the best move so far changes,
    // for a protocol layer's live reports; empty: nobody listens.
    std::function<void(Square)> onBestMove;
    // Called on the searching thread with a report of the search so far
    // after each finished iteration and, between them, at least every
    // ReportIntervalMs of thinking (then with the depth in progress); empty:
    // nobody listens.
    std::function<void(const SearchReport&)> onReport;
    bool iterating = false; // the iterations have begun
    int depthInProgress = 0;
    int64_t nextReportMs = 0;
    Square killers[MaxPly][2];
    int32_t history[2][GridCells];
    Square pv[MaxPly + 1][MaxPly + 1];
    int pvLength[MaxPly + 1];
    int selDepth = 0;
    std::vector<RootMove> rootMoves;

    // Shared, in the main thread's record: the threads a search runs on
    // (1: this one alone; helpers are threads 2..N; a helper's record holds
    // the count of the search it helps), the helpers' records
    // (kept from search to search, as their statistics are), their threads
    // while a search runs, and the flag that ends them.
    int threads = 1;
    std::vector<std::unique_ptr<Engine>> helpers;
    std::vector<std::thread> workers;
    std::atomic<bool> halt{false};
    // Per thread: 0 for the main thread, 1.. for the helpers; and a helper's
    // result.
    int helperIndex = 0;
    Deepening outcome;
    // A search of several threads: the deepest iteration any thread has
    // completed and its best move (in the main thread's record; each thread
    // points at it, nullptr on one thread), and the iteration this thread
    // began last.
    std::atomic<uint32_t> deepestDone{0};
    std::atomic<uint32_t>* teamDeepest = nullptr;
    int depthBegun = 0;
    // The main thread's record: all threads' nodes of the search, as the
    // budgets point at it (SearchBudget::teamNodes).
    std::atomic<uint64_t> teamNodes{0};
    // A helper's root moves in the order the main thread had them at the
    // start, from which each of its iterations takes its own order.
    std::vector<Square> startOrder;
};

// A new game: the tables and the move statistics forgotten.
void ClearEngine(Engine& engine);

// Searches the engine's board for the side to move and returns the move to
// play (NoSquare only when the board is full), on `engine.threads` threads.
SearchReport Think(Engine& engine, const SearchLimits& limits);

// The iterative deepening over the root moves that DecideAtRoot left, on the
// calling thread; the helpers run it too (parallel.cpp).
Deepening Deepen(Engine& engine, const SearchLimits& limits);

} // namespace plus
