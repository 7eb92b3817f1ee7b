// Plus's basic vocabulary: squares on a walled grid, colours, rules and the
// value scale that proven results share with the evaluation.
#pragma once

#include <cstdint>

namespace plus {

constexpr int MinBoardSize = 5;
constexpr int MaxBoardSize = 20;
// Five cells of wall around the largest board: a step of up to five cells
// from any square of the board stays inside the grid, so the neighbourhood
// and line walks need no bounds test.
constexpr int GridPad = 5;
constexpr int GridStride = MaxBoardSize + 2 * GridPad;
constexpr int GridCells = GridStride * GridStride;
constexpr int MaxMoves = MaxBoardSize * MaxBoardSize;

using Square = int16_t;
// Grid index 0 is a wall cell, never a move.
constexpr Square NoSquare = 0;

constexpr Square MakeSquare(int x, int y) {
    return static_cast<Square>((y + GridPad) * GridStride + x + GridPad);
}
constexpr int SquareX(Square s) {
    return s % GridStride - GridPad;
}
constexpr int SquareY(Square s) {
    return s / GridStride - GridPad;
}

// Grid steps of the four line directions: across, down, down-right, up-right.
constexpr int DirectionCount = 4;
constexpr int DirectionStep[DirectionCount] = {1, GridStride, GridStride + 1, 1 - GridStride};

// The colour index; a stone's cell code is colour + 1. The numeric layout is
// load-bearing: one XOR gives the other side.
enum Color : uint8_t { Black = 0, White = 1 };
constexpr Color Opponent(Color c) {
    return static_cast<Color>(c ^ 1);
}

// Cell codes, two bits each in a line key.
constexpr uint8_t CellEmpty = 0;
constexpr uint8_t CellBlack = 1;
constexpr uint8_t CellWhite = 2;
constexpr uint8_t CellWall = 3;
constexpr uint8_t StoneCode(Color c) {
    return static_cast<uint8_t>(c + 1);
}

// The game rule: what counts as a win, and in renju which moves Black may
// not play. The pattern tables are built for it.
enum class Rule : uint8_t { Freestyle, Standard, Caro, Renju };

using Value = int32_t;
// A proven result carries its distance: a win found N plies from the root is
// ValueWin - N, so the shortest win and the longest defence are preferred.
constexpr Value ValueWin = 30000;
constexpr Value ValueInfinite = 30001;
constexpr Value ValueNone = 32000;
constexpr int MaxPly = 128;
constexpr Value ValueProven = ValueWin - 2 * MaxPly - MaxMoves;

constexpr Value WinIn(int ply) {
    return ValueWin - ply;
}
constexpr Value LossIn(int ply) {
    return -ValueWin + ply;
}
constexpr bool IsProven(Value v) {
    return v >= ValueProven || v <= -ValueProven;
}

} // namespace plus
