// The classic engine's test positions drawn as text (the legend and the
// reading are tests/common/board_diagram.h's): 'X' is the engine's stone, 'O'
// the opponent's, '.' an empty cell, so on the page direction 1 runs right,
// direction 2 down, direction 3 down-right and direction 4 down-left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "../common/board_diagram.h"
#include "classic/board.h"

namespace classic {

// The board as START leaves it: the playing area empty, the ring laid.
inline Board RingedBoard() {
    Board board{};
    ResetBoard(board);
    return board;
}

// Writes the cells onto the playing area, empty ones included; a cell off
// the playing area is a test failure.
inline void DrawCells(Board& board, const std::vector<DiagramCell>& cells) {
    for (const DiagramCell& cell : cells) {
        if (!InPlayingArea(cell.x, cell.y)) {
            DiagramCellOffBoard(cell);
            continue;
        }
        board[cell.x][cell.y] = cell.mark == DiagramMark::X   ? CellOwn
                                : cell.mark == DiagramMark::O ? CellOpponent
                                                              : CellEmpty;
    }
}

// Draws `lines` (a row each, every character a cell) onto the playing area
// of `board` with the first character of the first line at (x0, y0).
inline void DrawStones(Board& board, int32_t x0, int32_t y0,
                       const std::vector<std::string_view>& lines) {
    DrawCells(board, DiagramCells(lines, x0, y0));
}

// A ringed board with `lines` drawn at (x0, y0).
inline Board DiagramBoard(int32_t x0, int32_t y0, const std::vector<std::string_view>& lines) {
    Board board = RingedBoard();
    DrawStones(board, x0, y0, lines);
    return board;
}

// Writes `diagram`, one text with blanks ignored, onto `board` with the first
// cell of its first line at (x0, y0).
inline void DrawOnto(Board& board, int32_t x0, int32_t y0, std::string_view diagram) {
    DrawCells(board, DiagramCellsOfText(diagram, x0, y0));
}

// A ringed board with the text `diagram` drawn at (x0, y0).
inline Board DrawnBoard(int32_t x0, int32_t y0, std::string_view diagram) {
    Board board = RingedBoard();
    DrawOnto(board, x0, y0, diagram);
    return board;
}

// Writes stones of `colour` at the listed (x, y) cells.
inline void PlaceStones(Board& board, int32_t colour,
                        const std::vector<std::array<int32_t, 2>>& cells) {
    for (const auto& [x, y] : cells)
        board[x][y] = colour;
}

} // namespace classic
