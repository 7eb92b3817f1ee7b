// Test positions drawn as text. Each line of a diagram is one value of the
// second board index and each character one value of the first, so on the page
// direction 1 runs right, direction 2 down, direction 3 down-right and
// direction 4 down-left. 'X' is the engine's stone, 'O' the opponent's, '.' an
// empty cell.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "classic/board.h"

namespace classic {

// The board as START leaves it: the playing area empty, the ring laid.
inline Board RingedBoard() {
    Board board{};
    ResetBoard(board);
    return board;
}

// Draws `lines` onto the playing area of `board` with the first character of
// the first line at (x0, y0).
inline void DrawStones(Board& board, int32_t x0, int32_t y0,
                       const std::vector<std::string_view>& lines) {
    for (size_t row = 0; row < lines.size(); ++row) {
        for (size_t column = 0; column < lines[row].size(); ++column) {
            const int32_t x = x0 + static_cast<int32_t>(column);
            const int32_t y = y0 + static_cast<int32_t>(row);
            const char c = lines[row][column];
            if (!InPlayingArea(x, y) || (c != '.' && c != 'X' && c != 'O')) {
                ADD_FAILURE() << "diagram cell '" << c << "' at (" << x << ", " << y << ")";
                continue;
            }
            board[x][y] = c == 'X' ? CellOwn : c == 'O' ? CellOpponent : CellEmpty;
        }
    }
}

// A ringed board with `lines` drawn at (x0, y0).
inline Board DiagramBoard(int32_t x0, int32_t y0, const std::vector<std::string_view>& lines) {
    Board board = RingedBoard();
    DrawStones(board, x0, y0, lines);
    return board;
}

// Writes stones of `colour` at the listed (x, y) cells.
inline void PlaceStones(Board& board, int32_t colour,
                        const std::vector<std::array<int32_t, 2>>& cells) {
    for (const auto& [x, y] : cells)
        board[x][y] = colour;
}

} // namespace classic
