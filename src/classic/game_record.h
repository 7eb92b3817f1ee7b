// The classic engine's one board and game record, which its protocol loop
// fills from the manager's commands and its move decision plays on.
#pragma once

#include "board.h"

extern Board gameBoard;
extern GameState game;
