// The classic engine's game record and its one board, which its protocol
// loop fills from the manager's commands and its move decision plays on.
#pragma once

#include <cstdint>

#include "classic/board.h"

namespace classic {

struct GameState {
    int32_t moveCount = 0;
    int32_t turnTimeout = 0;
    int32_t matchTimeout = 0;
    uint32_t turnStartTick = 0;
    uint32_t thinkStartTick = 0;
    // Milliseconds spent in this game's searches: START clears it.
    int32_t timeUsed = 0;
    CandidateMove lastOpponentMove;
    int32_t boardMode = 0;
    // The manager's last word on the game's time left, kept from INFO
    // time_left until the next START; timeLeftKept is 1 while it holds.
    int32_t timeLeft = 0;
    int32_t timeLeftKept = 0;
};

extern Board gameBoard;
extern GameState game;

} // namespace classic
