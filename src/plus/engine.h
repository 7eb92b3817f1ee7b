// Plus's engine facade: what the protocol asks of the engine, as calls that
// return results for it to write. New game, rule, position, play, takeback,
// think, n-best, swap2, memory and stop; the memory policy, the rule switch
// and the takeback replay live here. The facade never writes a line; its
// searches may be interrupted from the reader thread (stop_control.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plus/search.h"
#include "plus/swap2.h"
#include "plus/types.h"

namespace plus {

// The memory the process may use when the manager names none (or 0).
constexpr int64_t DefaultMaxMemory = int64_t{64} << 20;
// Memory limits (INFO max_memory, hash_size) are read up to this; larger
// values mean the same.
constexpr int64_t MaxMemoryLimit = int64_t{1} << 40;

struct Brain {
    Engine engine; // the search's record: the board (with its rule's tables), table, statistics
    bool started = false;
    int boardSize = 0;
    Rule rule = Rule::Freestyle;
    // Line tables of freestyle whatever the rule (renju's forbidden points
    // still hold), a testing aid to measure what the rule's own knowledge is
    // worth.
    bool ruleBlind = false;
    int64_t maxMemory = 0;   // 0: DefaultMaxMemory
    int64_t hashSizeKiB = 0; // 0: the table follows maxMemory alone
    // Milliseconds spent building a rule's tables or laying out the
    // transposition table since the last move: a manager sends INFO rule
    // and INFO max_memory just before a move request, which its clock times
    // from the request, so the next move counts them as spent.
    uint32_t setupMs = 0;
    // The table size last asked for and the size granted (the table is laid
    // out again only when the limits change, or when a clear of the table
    // got less).
    size_t tableAskedBytes = 0;
    size_t tableGotBytes = 0;
    // Something the manager should hear of (a table smaller than its limits
    // allow); the protocol writes it as a MESSAGE and empties it.
    std::string notice;
};

struct Stone {
    Square square = NoSquare;
    Color color = Black;
};

// What a search that the reader may interrupt hands back: `ended` when END
// came during it (no answer then).
struct ThinkResult {
    bool ended = false;
    SearchReport report;
};
struct NBestResult {
    bool ended = false;
    std::vector<SearchReport> reports; // best first; an empty report list: none found
};
struct Swap2Result {
    bool ended = false;
    Swap2Answer answer;
};

// The transposition table size for a memory limit and a number of search
// threads: what the rest of the process (each helper thread's record and
// stack counted in) leaves, with a margin, in whole MiB.
size_t TableBytesFor(int64_t maxMemory, int threads = 1);

// As at start: freestyle, no game, the default memory, no table yet; the
// first call builds every rule's tables.
void ResetBrain(Brain& brain);

// An empty board of `size` (MinBoardSize..MaxBoardSize), the table laid out
// (so that no move pays for it) and the move statistics forgotten.
void NewGame(Brain& brain, int size);

// The game's rule (and the rule-blind aid): its tables (built at start-up;
// the rule-blind ones at their first use), and the board's stones under them.
void SetRule(Brain& brain, Rule rule, bool ruleBlind);

// The memory limit (INFO max_memory) and the table cap (INFO hash_size, in
// KiB); the table follows at once during a game.
void SetMaxMemory(Brain& brain, int64_t bytes);
void SetHashSize(Brain& brain, int64_t kiB);
// The table bytes the limits allow.
size_t BrainTableBytes(const Brain& brain);

// The search threads from the next search on (INFO thread_num), 1 up to
// MaxSearchThreads (the caller keeps to the machine's): the helper threads'
// records are made (or dropped) at once, so that no search pays for them,
// and the table follows at once during a game, as the helpers' memory comes
// out of its share.
void SetThreads(Brain& brain, int threads);

// The stones on an empty board, `toMove` to move.
void SetPosition(Brain& brain, const std::vector<Stone>& stones, Color toMove);

// The side to move plays on the empty cell.
void Play(Brain& brain, Square s);

// The stone on `s` leaves the board and its side is to move again; false
// (and nothing changes) where there is no stone. The last stone is simply
// undone; any other is taken out by laying the rest again in their order.
bool Takeback(Brain& brain, Square s);

// Searches the board within `limits` and plays the move found; `onBestMove`
// hears of each change of the best move so far, `onReport` of the search so
// far after each iteration and every ReportIntervalMs (either may be empty).
ThinkResult ThinkMove(Brain& brain, SearchLimits limits,
                      const std::function<void(Square)>& onBestMove,
                      const std::function<void(const SearchReport&)>& onReport = {});

// The `n` best moves, each searched with the ones before it left out; none
// is played. A stop ends them all: the moves found so far (the one being
// searched with its best so far) are the answer. The searches share the turn `limits.plan`: counted
// from the call, the k-th may run until k/n of the turn's times, and none starts once the turn's
// hard limit is spent.
NBestResult ThinkNBest(Brain& brain, int n, SearchLimits limits);

// The swap2 decision for the stones so far (0, 3 or 5, in the order of
// play), within `budgetMs` (0: the node budget alone).
Swap2Result DecideSwap2Move(Brain& brain, const std::vector<Square>& stones, int64_t budgetMs);

// Black's forbidden points for the board, in row order (none outside renju
// or before a game); returns their number.
int BrainForbiddenPoints(const Brain& brain, Square* points);

// Forgets the table and the move statistics (YXHASHCLEAR).
void ClearHash(Brain& brain);

} // namespace plus
