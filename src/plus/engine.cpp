#include "plus/engine.h"

#include <algorithm>

#include "common/platform.h"
#include "common/ticks.h"
#include "plus/parallel.h"
#include "plus/renju.h"
#include "plus/rules.h"
#include "plus/stop_control.h"

namespace plus {

namespace {

// What the process takes besides the transposition table, measured (its
// unique set size at START with the least table, 20.7 MiB) and rounded up:
// code, every rule's tables, built at the first reset and kept (some 4.4
// MiB for each exact-five rule, 1.6 MiB for freestyle, and renju's line
// shapes, a third of a MiB), the VCF table, the stacks and the allocator's
// own share.
constexpr int64_t ProcessBaseBytes = int64_t{24} << 20;
// Each helper thread adds its record (the VCF table's 2 MiB most of it) and
// the stack its search touches: about 2.2 MiB measured.
constexpr int64_t HelperThreadBytes = int64_t{3} << 20;
// The table gets this share of what the rest leaves: the margin covers a
// long game's growth and the last huge page of the table's block.
constexpr double TableMemoryShare = 0.9;
constexpr int64_t MinimumTableBytes = int64_t{1} << 20;
// The largest table asked for, whatever the limits say: far past any
// manager's memory, and a size the address space of the build can hold.
constexpr int64_t MaximumTableBytes = sizeof(size_t) >= 8 ? int64_t{1} << 34 : int64_t{1} << 30;

// A table size of at most `bytes`, within one bucket and
// MaximumTableBytes: whole MiB, or whole buckets below one MiB.
size_t TableSizeBelow(int64_t bytes) {
    constexpr int64_t MiB = int64_t{1} << 20;
    const int64_t limit = std::clamp<int64_t>(bytes, sizeof(TTBucket), MaximumTableBytes);
    const int64_t unit = limit >= MiB ? MiB : static_cast<int64_t>(sizeof(TTBucket));
    return static_cast<size_t>(limit / unit * unit);
}

// The table the limits allow, asked for once per change of the limits: a
// size the system refuses falls back to the largest half that it grants,
// and the brain keeps a notice of it for the protocol to write. A layout for
// an INFO command, which a move request may follow at once, counts in the
// next move's turn (`countInNextTurn`): the system hands a large block's
// pages over slowly at the first touch, hundreds of ms for a few hundred
// MiB on some machines. At START the manager waits for the answer before
// its clock runs.
void EnsureTable(Brain& brain, bool countInNextTurn = false) {
    const size_t bytes = BrainTableBytes(brain);
    if (brain.tableAskedBytes == bytes && TableBytes(brain.engine.tt) == brain.tableGotBytes)
        return;
    brain.tableAskedBytes = bytes;
    // A clear leaves the helpers the cleared block: the old block goes
    // before the new one comes, never both at once.
    ReleaseHelperTables(brain.engine);
    const uint32_t start = countInNextTurn ? TickCount() : 0;
    const size_t got = ResizeTable(brain.engine.tt, bytes);
    if (countInNextTurn)
        brain.setupMs += ElapsedTicks(TickCount(), start);
    brain.tableGotBytes = got;
    if (got < bytes)
        brain.notice = "the transposition table of " + std::to_string(bytes >> 10) +
                       " KiB could not be allocated; it has " + std::to_string(got >> 10) + " KiB";
}

const RuleTables& TablesOf(const Brain& brain) {
    return TablesFor(brain.rule, brain.ruleBlind ? Rule::Freestyle : brain.rule);
}

} // namespace

size_t TableBytesFor(int64_t maxMemory, int threads) {
    const int64_t limit = maxMemory > 0 ? std::min(maxMemory, MaxMemoryLimit) : DefaultMaxMemory;
    const int64_t helpers = std::clamp(threads, 1, MaxSearchThreads) - 1;
    const int64_t left = limit - ProcessBaseBytes - helpers * HelperThreadBytes;
    const auto share = static_cast<int64_t>(static_cast<double>(left) * TableMemoryShare);
    return TableSizeBelow(std::max(share, MinimumTableBytes));
}

size_t BrainTableBytes(const Brain& brain) {
    size_t bytes = TableBytesFor(brain.maxMemory, brain.engine.threads);
    if (brain.hashSizeKiB > 0)
        bytes = std::min(bytes, TableSizeBelow(brain.hashSizeKiB * 1024));
    return bytes;
}

void ResetBrain(Brain& brain) {
    // Every rule's tables ahead of the game (kept for the process, built at
    // the first reset only), so that no move pays for building them.
    for (const Rule rule : {Rule::Freestyle, Rule::Standard, Rule::Caro, Rule::Renju})
        TablesFor(rule);
    Engine& e = brain.engine;
    brain.started = false;
    brain.boardSize = 0;
    brain.rule = Rule::Freestyle;
    brain.ruleBlind = false;
    brain.maxMemory = 0;
    brain.hashSizeKiB = 0;
    brain.setupMs = 0;
    brain.tableAskedBytes = 0;
    brain.tableGotBytes = 0;
    brain.notice.clear();
    e.board = Board{};
    e.board.tables = &TablesOf(brain);
    e.tt = TranspositionTable{};
    e.threads = 1;
    e.helpers.clear();
    e.rootMoves.clear();
    e.onBestMove = nullptr;
    e.onReport = nullptr;
    ClearEngine(e);
}

void NewGame(Brain& brain, int size) {
    brain.boardSize = size;
    brain.started = true;
    ResetBoard(brain.engine.board, size);
    ClearEngine(brain.engine);
    EnsureTable(brain);
}

void SetRule(Brain& brain, Rule rule, bool ruleBlind) {
    brain.rule = rule;
    brain.ruleBlind = ruleBlind;
    Board& board = brain.engine.board;
    const uint32_t start = TickCount();
    const RuleTables& tables = TablesOf(brain);
    if (board.tables != &tables) {
        // The stones stay; their patterns are worked out under the new rule.
        if (brain.started)
            board = RecomputedBoard(board, tables);
        else
            board.tables = &tables;
    }
    brain.setupMs += ElapsedTicks(TickCount(), start);
}

void SetMaxMemory(Brain& brain, int64_t bytes) {
    brain.maxMemory = std::clamp<int64_t>(bytes, 0, MaxMemoryLimit);
    if (brain.started)
        EnsureTable(brain, true);
}

void SetHashSize(Brain& brain, int64_t kiB) {
    brain.hashSizeKiB = std::clamp<int64_t>(kiB, 0, MaxMemoryLimit >> 10);
    if (brain.started)
        EnsureTable(brain, true);
}

void SetThreads(Brain& brain, int threads) {
    Engine& e = brain.engine;
    const int before = e.threads;
    e.threads = std::clamp(threads, 1, MaxSearchThreads);
    // The helpers' records are made here, not in a search's time: records
    // go before the table grows into their room and come once it has made
    // room for them, so that both together keep to the limit.
    if (e.threads < before)
        KeepHelpers(e);
    if (brain.started)
        EnsureTable(brain, true);
    KeepHelpers(e);
}

void SetPosition(Brain& brain, const std::vector<Stone>& stones, Color toMove) {
    Board& board = brain.engine.board;
    ResetBoard(board, brain.boardSize);
    for (const Stone& stone : stones)
        PutStone(board, stone.square, stone.color);
    SetToMove(board, toMove);
}

void Play(Brain& brain, Square s) {
    MakeMove(brain.engine.board, s);
}

bool Takeback(Brain& brain, Square s) {
    Board& b = brain.engine.board;
    if (IsEmpty(b, s))
        return false;
    if (b.history[static_cast<size_t>(b.moveCount - 1)] == s) {
        UndoMove(b);
        return true;
    }
    const Color side = b.cell[static_cast<size_t>(s)] == CellBlack ? Black : White;
    Board rebuilt;
    ResetBoard(rebuilt, b.size, *b.tables);
    for (int i = 0; i < b.moveCount; ++i) {
        const Square t = b.history[static_cast<size_t>(i)];
        if (t != s)
            PutStone(rebuilt, t, b.cell[static_cast<size_t>(t)] == CellBlack ? Black : White);
    }
    SetToMove(rebuilt, side);
    b = rebuilt;
    return true;
}

ThinkResult ThinkMove(Brain& brain, SearchLimits limits,
                      const std::function<void(Square)>& onBestMove,
                      const std::function<void(const SearchReport&)>& onReport) {
    EnsureTable(brain);
    brain.engine.onBestMove = onBestMove;
    brain.engine.onReport = onReport;
    if (brain.setupMs > 0) {
        limits.fromStartTick = true;
        limits.startTick = TickCount() - brain.setupMs;
        brain.setupMs = 0;
    }
    ThinkResult result;
    result.ended =
        !Interruptible(brain.engine.stop, [&] { result.report = Think(brain.engine, limits); });
    brain.engine.onBestMove = nullptr;
    brain.engine.onReport = nullptr;
    if (!result.ended)
        MakeMove(brain.engine.board, result.report.best);
    return result;
}

NBestResult ThinkNBest(Brain& brain, int n, SearchLimits limits) {
    EnsureTable(brain);
    const Board& board = brain.engine.board;
    const int empty = board.size * board.size - board.moveCount;
    const int count = std::min(n, empty);
    const TimePlan turn = limits.plan;
    limits.fromStartTick = true;
    limits.startTick = TickCount();
    NBestResult result;
    // One interruptible stretch for all the searches: a stop ends the whole
    // n-best, with the moves found so far.
    result.ended = !Interruptible(brain.engine.stop, [&] {
        for (int rank = 1; rank <= count; ++rank) {
            if (turn.timed) {
                const auto spent =
                    static_cast<int64_t>(ElapsedTicks(TickCount(), limits.startTick));
                if (rank > 1 && spent >= turn.maximumMs)
                    break;
                // The shares in floating point: a turn's times can be near 2^31 ms.
                const double share = static_cast<double>(rank) / count;
                limits.plan.maximumMs =
                    static_cast<int64_t>(static_cast<double>(turn.maximumMs) * share);
                limits.plan.optimumMs =
                    std::min(static_cast<int64_t>(static_cast<double>(turn.optimumMs) * share),
                             limits.plan.maximumMs);
            }
            const SearchReport report = Think(brain.engine, limits);
            if (report.best == NoSquare)
                break;
            result.reports.push_back(report);
            if (brain.engine.stop.load())
                break;
            limits.excluded.push_back(report.best);
        }
    });
    return result;
}

Swap2Result DecideSwap2Move(Brain& brain, const std::vector<Square>& stones, int64_t budgetMs) {
    EnsureTable(brain);
    Swap2Result result;
    result.ended = !Interruptible(brain.engine.stop, [&] {
        result.answer = DecideSwap2(brain.engine, brain.boardSize, stones, budgetMs);
    });
    return result;
}

int BrainForbiddenPoints(const Brain& brain, Square* points) {
    if (!brain.started || !ForbiddenPointsApply(brain.engine.board))
        return 0;
    return ForbiddenPoints(brain.engine.board, points);
}

void ClearHash(Brain& brain) {
    ClearEngine(brain.engine);
    if (brain.started)
        EnsureTable(brain);
}

} // namespace plus
