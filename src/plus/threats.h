// Threat search: victory by continuous fours (VCF), and by threes and fours
// (VCT). The attacker, the side
// to move, plays only fours; each one leaves the defender a single reply,
// the block, so the tree stays narrow and deep wins are found fast. The
// results go into a small table of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "plus/board.h"
#include "plus/timeman.h"
#include "plus/types.h"

namespace plus {

struct VcfEntry {
    uint64_t key;
    int16_t result; // plies to the win, 0 for none within `depth`
    int8_t depth;   // attacker moves searched
    uint8_t unused;
    Square move; // the attacker's first four of a win
    int16_t unused2;
};
static_assert(sizeof(VcfEntry) == 16, "a VCF entry is two words");

struct VcfTable {
    std::vector<VcfEntry> entries;
    uint64_t mask = 0;
};

constexpr size_t VcfTableEntries = size_t{1} << 17;
void ResetVcfTable(VcfTable& table);

constexpr int MaxVcfLine = 2 * MaxMoves;

struct VcfResult {
    int plies = 0; // 0: no win found
    Square line[MaxVcfLine];
    int lineLength = 0;
};

// Searches a VCF for the side to move with up to `fours` fours of its own
// (a five counts as one); with `shortest` the shortest win, else the first
// found. Counts its nodes in `budget` and gives up when it runs out. The line holds the attacker's
// moves and the defender's blocks.
VcfResult SearchVcf(Board& board, VcfTable& table, SearchBudget& budget, int fours,
                    bool shortest = true);

// Searches a win by threes and fours (VCT) for the side to move with up to
// `moves` moves of its own; the result's line holds the first move only.
VcfResult SearchVct(Board& board, VcfTable& table, SearchBudget& budget, int moves);

// The cells where `c` now makes five on the four lines through `s`.
int FiveCellsThrough(const Board& board, Color c, Square s, Square* cells, int limit);

} // namespace plus
