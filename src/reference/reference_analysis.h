// The straightforward position analysis: a full line scan into score buckets,
// a candidate list built afresh and the crossing bonuses compared pair by
// pair. The engine plays with the faster AnalysePosition of analysis.h on its
// kept Position; this one is kept as the yardstick that the bench measures
// against and that the equivalence tests compare with, result for result.
#pragma once

#include <cstdint>

#include "classic/analysis.h"
#include "classic/board.h"

namespace classic::reference {

int32_t ScoreBoard(const Board& board, MoveList& moveList, int32_t depth, int32_t movedColour,
                   int32_t turnTimeout);

} // namespace classic::reference
