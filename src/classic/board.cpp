#include "classic/board.h"

namespace classic {

void ResetBoard(Board& board) {
    for (int i = PlayFirst; i <= PlayLast; ++i) {
        for (int j = PlayFirst; j <= PlayLast; ++j)
            board[i][j] = CellEmpty;
        board[i][0] = CellEdge;
        board[i][RingFar] = CellEdge;
        board[0][i] = CellEdge;
        board[RingFar][i] = CellEdge;
    }
    board[0][0] = CellEdge;
    board[0][RingFar] = CellEdge;
    board[RingFar][0] = CellEdge;
    board[RingFar][RingFar] = CellEdge;
}

namespace {

bool OnPlayingLine(int32_t v) {
    return v >= PlayFirst && v <= PlayLast;
}

} // namespace

int32_t FiveInRow(int32_t colour, const Board& board, const CandidateMove& cell) {
    static constexpr int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    for (const auto& step : steps) {
        const int32_t dx = step[0];
        const int32_t dy = step[1];
        int32_t run = 0;
        for (int32_t k = -4; k <= 4; ++k) {
            const int32_t x = cell.x + k * dx;
            const int32_t y = cell.y + k * dy;
            // Cut the nine-cell window at the edge of the playing area: only the
            // coordinates that change along the direction are tested, the fixed
            // one is the caller's.
            if ((dx != 0 && !OnPlayingLine(x)) || (dy != 0 && !OnPlayingLine(y)))
                continue;
            if (board[x][y] == colour) {
                if (++run == 5)
                    return 1;
            } else {
                run = 0;
            }
        }
    }
    return 0;
}

} // namespace classic
