#include "plus/opening_book.h"

namespace plus {

namespace {

// The step from coordinate `v` toward the middle of a board of `size`; from
// the middle cell of an odd board, toward 0.
int TowardMiddle(int v, int size) {
    return 2 * v < size - 1 ? 1 : -1;
}

} // namespace

Square OpeningBookMove(const Board& board) {
    if (board.moveCount != 1)
        return NoSquare;
    const Square stone = board.history[0];
    // A lone stone of the side to move (a position set up so) has no entry.
    if (board.cell[static_cast<size_t>(stone)] != StoneCode(Opponent(board.toMove)))
        return NoSquare;
    const int x = SquareX(stone);
    const int y = SquareY(stone);
    return MakeSquare(x + TowardMiddle(x, board.size), y + TowardMiddle(y, board.size));
}

} // namespace plus
