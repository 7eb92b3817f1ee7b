// The straightforward search node: every node copies the board and runs the
// full reference analysis. Kept beside the engine's own search as the
// yardstick for the bench and the equivalence tests; it visits the same nodes
// and returns the same values.
#pragma once

#include <cstdint>
#include <string>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/search.h"

namespace classic::reference {

int32_t MinMax(SearchContext& context, const CandidateMove& move, int32_t colour,
               const Board& board, int32_t ply, int32_t alpha, int32_t beta, MoveList& rootList,
               int32_t depthLimit);

// The classic move decision searching with the node above.
std::string DecideMove(Board& board, GameState& state);

} // namespace classic::reference
