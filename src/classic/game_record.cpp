/*
 * Defines the one board and game state, both starting zeroed.
 */
#include "classic/game_record.h"

namespace classic {

Board gameBoard{};
GameState game{};

} // namespace classic
