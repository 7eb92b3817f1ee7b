// The analysis of a bare board in one call, as the tests ask for it: the
// engine's own AnalysePosition on a Position set up from the board, with the
// selected candidates copied into a MoveList. The search keeps its Position
// and working space between nodes and never needs this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/position.h"

namespace classic {

inline int32_t ScoreBoard(const Board& board, MoveList& moveList, int32_t depth,
                          int32_t movedColour, int32_t turnTimeout) {
    // What one call works on, too large for the stack.
    struct Work {
        Position position;
        AnalysisScratch scratch;
        std::array<CandidateMove, MaxListMoves + 1> list;
    };
    const auto work = std::make_unique<Work>();
    SetupPosition(work->position, board);
    const int32_t value = AnalysePosition(work->position, work->scratch, work->list.data(), depth,
                                          movedColour, turnTimeout);
    moveList.assign(work->list.begin(), work->list.begin() + work->list[0].score + 1);
    return value;
}

} // namespace classic
