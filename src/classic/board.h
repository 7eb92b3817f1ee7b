// The board, the cell codes, the move record and the score levels.
#pragma once

#include <array>
#include <cstdint>

namespace classic {

// The numeric layout of the cell codes is load-bearing: the same numbers are the
// template letters (S E B W), two bits each in a pattern-index key, and the
// engine's colour (2) and the opponent's (3) differ in the lowest bit only.
constexpr int32_t CellEmpty = 0;    // S: no stone, or a margin cell
constexpr int32_t CellEdge = 1;     // E: the ring around the playing area
constexpr int32_t CellOwn = 2;      // B: the engine's stone
constexpr int32_t CellOpponent = 3; // W: the opponent's stone

// Score levels that the analysis and the search compare candidate scores with.
constexpr int32_t LevelOne = 30;
constexpr int32_t LevelOpenTwo = 50;
constexpr int32_t LevelClosedThree = 60;
constexpr int32_t LevelOpenThree = 70;
constexpr int32_t LevelFour = 80;

// 27 x 27 cells, row by row: indices 1..20 are the playing area, the ring at 0
// and 21 holds CellEdge once a game has started, and the margin 22..26 stays
// empty so that a six-cell window starting anywhere on the ring or the playing
// area never leaves the grid.
constexpr int BoardCells = 27;
constexpr int PlayFirst = 1;
constexpr int PlayLast = 20;
constexpr int RingFar = 21;
// The board index of the middle lines: cell (11, 11) is protocol "10,10".
constexpr int CentreCell = 11;
using BoardRow = std::array<int32_t, BoardCells>;
using Board = std::array<BoardRow, BoardCells>;
static_assert(sizeof(Board) == 27 * 27 * sizeof(int32_t), "the board is 729 packed cells");

inline bool InPlayingArea(int32_t x, int32_t y) {
    return x >= PlayFirst && x <= PlayLast && y >= PlayFirst && y <= PlayLast;
}

// The engine's move record, shared by the analysis, the search and the game record.
struct CandidateMove {
    int32_t x = 0;
    int32_t y = 0;
    int32_t score = 0;
    int32_t direction = 0;
    int32_t depthLimit = 0;
    int32_t colour = 0;
    int32_t combined = 0;
};

// Empties the playing area and lays the ring; the margin is never touched.
void ResetBoard(Board& board);

// 1 when the stone at `cell` belongs to an unbroken run of five or more of
// `colour` in one of the four directions, else 0.
int32_t FiveInRow(int32_t colour, const Board& board, const CandidateMove& cell);

} // namespace classic
