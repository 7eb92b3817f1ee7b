// Plus's opening table: the replies of the first moves of a game that the
// search does not judge well by itself. On a board of one or two stones the
// evaluation cannot tell a neighbouring reply from one two cells away (the
// sums of so few lines differ by a few units, less than the swing from one
// depth to the next), so the search's choice there follows the depth it
// happens to reach. The table holds what deeper searches and the field agree
// on, by the shape of the stones relative to each other.
#pragma once

#include "plus/board.h"
#include "plus/types.h"

namespace plus {

// The table's move for the side to move, or NoSquare when no entry fits the
// position. Its one entry: a lone stone of the other side is answered on
// its diagonal neighbour toward the board's middle.
Square OpeningBookMove(const Board& board);

} // namespace plus
