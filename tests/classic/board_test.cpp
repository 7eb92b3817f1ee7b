#include <gtest/gtest.h>

#include <string>

#include "classic/board.h"

namespace classic {

namespace {

enum Region { Playing, Ring, Margin };

Region RegionOf(int i, int j) {
    if (i >= 1 && i <= 20 && j >= 1 && j <= 20)
        return Playing;
    if (i <= 21 && j <= 21)
        return Ring;
    return Margin;
}

Board Filled(int32_t code) {
    Board board;
    for (auto& row : board)
        row.fill(code);
    return board;
}

TEST(ResetBoard, EmptiesThePlayingAreaLaysTheRingAndLeavesTheMarginAlone) {
    // Start from a grid full of stones, so that a cell the reset skips shows.
    Board board = Filled(CellOpponent);
    ResetBoard(board);
    int counts[3] = {};
    for (int i = 0; i < BoardCells; ++i) {
        for (int j = 0; j < BoardCells; ++j) {
            const Region region = RegionOf(i, j);
            ++counts[region];
            const int32_t expected = region == Playing ? CellEmpty
                                     : region == Ring  ? CellEdge
                                                       : CellOpponent;
            EXPECT_EQ(board[i][j], expected) << "cell " << i << "," << j;
        }
    }
    EXPECT_EQ(counts[Playing], 400);
    EXPECT_EQ(counts[Ring], 84);
    EXPECT_EQ(counts[Margin], 245);
}

TEST(ResetBoard, ClearsTheStonesOfThePreviousGame) {
    Board board{};
    ResetBoard(board);
    board[1][1] = CellOwn;
    board[20][20] = CellOpponent;
    board[11][11] = CellOwn;
    ResetBoard(board);
    Board fresh{};
    ResetBoard(fresh);
    EXPECT_EQ(board, fresh);
}

// A line of cells through `cell`, drawn from offset -4 along `step`: 'X' a stone
// of the engine, 'O' one of the opponent, anything else empty. Cells that fall
// outside the playing area are not drawn.
struct FiveCase {
    const char* name;
    int32_t x, y;   // the cell asked about
    int32_t dx, dy; // the direction the line is drawn in
    const char* line;
    int32_t colour;
    int32_t expected;
};

const FiveCase fiveCases[] = {
    {"direction 1, centred", 10, 10, 1, 0, "..XXXXX..", CellOwn, 1},
    {"direction 2, cell at the far end", 10, 10, 0, 1, "XXXXX....", CellOwn, 1},
    {"direction 3, cell at the near end", 10, 10, 1, 1, "....XXXXX", CellOwn, 1},
    {"direction 4, first index falling", 10, 10, -1, 1, ".XXXXX...", CellOwn, 1},
    {"direction 4, opponent's five", 10, 10, -1, 1, "...OOOOO.", CellOpponent, 1},
    {"broken: -3..0 and +2, +1 empty", 10, 10, 1, 0, ".XXXX.X..", CellOwn, 0},
    {"broken along direction 4", 10, 10, -1, 1, ".XXXX.X..", CellOwn, 0},
    {"six in a row", 10, 10, 0, 1, "XXXXXX...", CellOwn, 1},
    {"nine in a row", 10, 10, 1, 1, "XXXXXXXXX", CellOwn, 1},
    {"four only", 10, 10, 1, 0, "..XXXX...", CellOwn, 0},
    {"five of the other colour", 10, 10, 1, 0, "..OOOOO..", CellOwn, 0},
    {"own five asked for the opponent", 10, 10, 0, 1, "..XXXXX..", CellOpponent, 0},
    {"opponent stone on the cell splits the line", 10, 10, 1, 0, "XXXXOXXXX", CellOwn, 0},
    {"empty cell between two fours", 10, 10, 1, 1, "XXXX.XXXX", CellOwn, 0},
    {"five beside the cell, not through it", 10, 10, 1, 0, "....X.XXXXX", CellOwn, 0},
    {"five beyond an empty cell", 10, 10, 0, 1, ".....XXXXX", CellOwn, 0},
    {"run from the edge, x = 1 to 5", 1, 5, 1, 0, "....XXXXX", CellOwn, 1},
    {"run to the edge, y = 16 to 20", 7, 20, 0, 1, "XXXXX....", CellOwn, 1},
    {"corner diagonal ending at 20,20", 20, 20, 1, 1, "XXXXX", CellOwn, 1},
    {"anti-diagonal ending at 1,20", 1, 20, -1, 1, "XXXXX", CellOwn, 1},
    {"anti-diagonal from 20,1", 20, 1, -1, 1, "....XXXXX", CellOwn, 1},
    {"four at the edge", 1, 5, 1, 0, "....XXXX.", CellOwn, 0},
};

TEST(FiveInRow, FindsExactlyTheRunsThroughTheCell) {
    for (const FiveCase& c : fiveCases) {
        Board board{};
        ResetBoard(board);
        const std::string line = c.line;
        for (int k = 0; k < static_cast<int>(line.size()); ++k) {
            const int32_t x = c.x + (k - 4) * c.dx;
            const int32_t y = c.y + (k - 4) * c.dy;
            if (!InPlayingArea(x, y))
                continue;
            if (line[k] == 'X')
                board[x][y] = CellOwn;
            else if (line[k] == 'O')
                board[x][y] = CellOpponent;
        }
        const Board before = board;
        CandidateMove cell;
        cell.x = c.x;
        cell.y = c.y;
        EXPECT_EQ(FiveInRow(c.colour, board, cell), c.expected) << c.name;
        EXPECT_EQ(board, before) << c.name << ": the grid must not change";
    }
}

// Ring and margin cells are never part of a run, even when they hold the
// colour asked about (a private grid may hold anything).
TEST(FiveInRow, NeverCountsCellsBeyondThePlayingArea) {
    struct Case {
        const char* name;
        int32_t x, y, dx, dy; // the cell, and the direction of the four stones from it
        int32_t outX, outY;   // the cell beyond the edge that would make a five
    };
    const Case cases[] = {
        {"ring before x = 1", 1, 5, 1, 0, 0, 5},
        {"ring after y = 20", 9, 20, 0, -1, 9, 21},
        {"ring corner on the diagonal", 1, 1, 1, 1, 0, 0},
        {"ring on the anti-diagonal", 20, 1, -1, 1, 21, 0},
    };
    for (const Case& c : cases) {
        Board board = Filled(CellOwn);
        ResetBoard(board);
        board[c.outX][c.outY] = CellOwn;
        for (int k = 0; k < 4; ++k)
            board[c.x + k * c.dx][c.y + k * c.dy] = CellOwn;
        CandidateMove cell;
        cell.x = c.x;
        cell.y = c.y;
        EXPECT_EQ(FiveInRow(CellOwn, board, cell), 0) << c.name;
        board[c.x + 4 * c.dx][c.y + 4 * c.dy] = CellOwn;
        EXPECT_EQ(FiveInRow(CellOwn, board, cell), 1) << c.name << " with the fifth stone inside";
    }
}

// The fixed coordinate is the caller's: a cell on the ring still reads the
// playing cells beside it along the other coordinate.
TEST(FiveInRow, TakesTheFixedCoordinateAsGiven) {
    Board board{};
    ResetBoard(board);
    for (int32_t y = 3; y <= 7; ++y)
        board[0][y] = CellOwn;
    CandidateMove cell;
    cell.x = 0;
    cell.y = 5;
    EXPECT_EQ(FiveInRow(CellOwn, board, cell), 1);
    cell.x = 21;
    EXPECT_EQ(FiveInRow(CellOwn, board, cell), 0);
}

} // namespace

} // namespace classic
