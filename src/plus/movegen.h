// The moves a node searches, narrowed by the threats on the board, and
// their order.
#pragma once

#include <cstdint>

#include "plus/board.h"
#include "plus/types.h"

namespace plus {

struct ScoredMove {
    Square move;
    int32_t score;
};

enum class MoveSet : uint8_t {
    Win,    // the side to move has a five: that move alone
    Block,  // the other side has a four: its five cells alone
    Defend, // the other side threatens a flex four: the defences and own fours
    All,    // every empty cell near a stone (the centre on an empty board)
};

// Writes the moves of the set the board calls for, each with its ordering
// score (attack value for the side to move plus the value of denying the
// cell to the other side), unsorted. Returns their number.
int GenerateMoves(const Board& board, ScoredMove* moves, MoveSet* set = nullptr);

// Sorts the moves best first, stably: equal scores keep the board order.
// Without the buffer std::stable_sort would allocate at every node. With
// `best` below the count, only the first `best` are put in that order (a
// capped list searches no more); the others follow in no set order.
void SortMoves(ScoredMove* moves, int count, int best = MaxMoves);

// The ordering score alone.
int32_t MoveScore(const Board& board, Square s);

// A move that creates no three and takes no three from the other side.
bool IsQuietMove(const Board& board, Square s);

// The centre of the board, the opening move.
Square CentreSquare(const Board& board);

} // namespace plus
