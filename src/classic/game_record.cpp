#include "classic/game_record.h"

Board gameBoard{};
GameState game{};
