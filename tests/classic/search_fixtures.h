// Helpers for the search, move-decision and whole-game tests: positions drawn
// as text (drawn_board.h), the protocol driven in-process, and the board seen
// from the other side so that a second engine can play against the first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "classic/analysis.h"
#include "classic/board.h"
#include "classic/game_record.h"
#include "classic/protocol.h"
#include "classic/search.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "drawn_board.h"

namespace classic {

inline CandidateMove Cell(int32_t x, int32_t y) {
    CandidateMove cell;
    cell.x = x;
    cell.y = y;
    return cell;
}

// The whole playing area filled so that no line holds five of a colour: along
// the first index the colours run in pairs, along the second they alternate,
// so no six-cell window spells any shape and the analysis finds no move.
inline Board FullBoardWithoutFive() {
    Board board{};
    ResetBoard(board);
    for (int32_t x = PlayFirst; x <= PlayLast; ++x)
        for (int32_t y = PlayFirst; y <= PlayLast; ++y)
            board[x][y] = (x + 2 * y) % 4 < 2 ? CellOwn : CellOpponent;
    return board;
}

// The same position seen by the other player: own and opponent stones exchanged.
inline Board Mirrored(const Board& board) {
    Board mirror = board;
    for (auto& row : mirror)
        for (int32_t& cell : row)
            if (cell == CellOwn)
                cell = CellOpponent;
            else if (cell == CellOpponent)
                cell = CellOwn;
    return mirror;
}

inline int32_t EmptyCells(const Board& board) {
    int32_t empty = 0;
    for (int32_t x = PlayFirst; x <= PlayLast; ++x)
        for (int32_t y = PlayFirst; y <= PlayLast; ++y)
            empty += board[x][y] == CellEmpty ? 1 : 0;
    return empty;
}

// One exchange with the protocol loop: `input` is read in one go and the
// replies come back. The tick counter starts at 0 and moves `tickStep` ms at
// every reading, so a search is bounded and repeatable.
inline std::string Exchange(std::string_view input, uint32_t tickStep = 0) {
    PlatformUseScript(input);
    scripted.tickStep = tickStep;
    ProtocolLoop();
    return PlatformScriptOutput();
}

// The stones of `position` as a BOARD block closed by DONE, engine stones
// first, so the last opponent stone on record is the last one listed.
inline std::string BoardBlock(const Board& position) {
    std::string block = "BOARD\r\n";
    for (const int32_t colour : {CellOwn, CellOpponent})
        for (int32_t x = PlayFirst; x <= PlayLast; ++x)
            for (int32_t y = PlayFirst; y <= PlayLast; ++y)
                if (position[x][y] == colour)
                    block += std::to_string(x - 1) + "," + std::to_string(y - 1) +
                             (colour == CellOwn ? ",1\r\n" : ",2\r\n");
    return block + "DONE\r\n";
}

// Reads a move reply "x,y" (protocol coordinates 0..19, no line end) into
// board indices; false for anything else.
inline bool ParseMoveReply(std::string_view reply, CandidateMove& cell) {
    const size_t comma = reply.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == reply.size())
        return false;
    int32_t coordinate[2] = {0, 0};
    const std::string_view parts[2] = {reply.substr(0, comma), reply.substr(comma + 1)};
    for (int k = 0; k < 2; ++k) {
        if (parts[k].size() > 2 || (parts[k].size() == 2 && parts[k][0] == '0'))
            return false;
        for (const char c : parts[k]) {
            if (c < '0' || c > '9')
                return false;
            coordinate[k] = coordinate[k] * 10 + (c - '0');
        }
        if (coordinate[k] > 19)
            return false;
    }
    cell = Cell(coordinate[0] + 1, coordinate[1] + 1);
    return true;
}

} // namespace classic
