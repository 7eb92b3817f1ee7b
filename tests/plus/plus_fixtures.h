// What Plus's tests share: positions drawn as text (each string a row, y,
// each character a column, x; 'X' Black, 'O' White, '.' empty), lines drawn
// as text for their pattern, a fresh engine, and stone blocks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "../common/board_diagram.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "plus/board.h"
#include "plus/eval.h"
#include "plus/pattern.h"
#include "plus/protocol.h"

namespace plus {

inline bool OnBoard(const Board& board, int x, int y) {
    return x >= 0 && y >= 0 && x < board.size && y < board.size;
}

// The pattern of the cell marked '*' in a line drawn as text for the side
// playing 'X' (Black unless `side` says otherwise): 'O' the other side's
// stones, '.' empty, '|' the edge of the board; cells beyond the text are
// empty. Looked up in the tables `t`.
inline Pattern PatternOfText(const PatternTables& t, std::string_view text, Color side = Black) {
    const size_t middle = text.find('*');
    if (middle == std::string_view::npos)
        return PatDead;
    const int half = t.half;
    uint32_t key = 0;
    for (int i = 0; i < 2 * half; ++i) {
        const int offset = i < half ? i - half : i - half + 1;
        const long at = static_cast<long>(middle) + offset;
        // Beyond an edge drawn at the end of the text the line is edge too.
        char ch = '.';
        if (at < 0)
            ch = text.front() == '|' ? '|' : '.';
        else if (at >= static_cast<long>(text.size()))
            ch = text.back() == '|' ? '|' : '.';
        else
            ch = text[static_cast<size_t>(at)];
        const uint32_t code = ch == 'X'   ? StoneCode(side)
                              : ch == 'O' ? StoneCode(Opponent(side))
                              : ch == '|' ? CellWall
                                          : CellEmpty;
        key |= code << (2 * i);
    }
    return LinePattern(t, side, key);
}

// Fresh tables and engine on the scripted platform, as every test starts.
inline void FreshStart(std::string_view script = "") {
    PlatformUseScript(script);
    StartUp();
}

// The board of `size` under a rule's tables with the rows drawn from
// (x0, y0) (tests/common/board_diagram.h: 'X' Black, 'O' White) and `toMove`
// to move.
inline Board DrawBoard(const RuleTables& tables, int size,
                       const std::vector<std::string_view>& rows, Color toMove, int x0 = 0,
                       int y0 = 0) {
    Board board;
    ResetBoard(board, size, tables);
    for (const DiagramCell& cell : DiagramCells(rows, x0, y0)) {
        if (cell.mark == DiagramMark::Empty)
            continue;
        if (!OnBoard(board, cell.x, cell.y)) {
            DiagramCellOffBoard(cell);
            continue;
        }
        PutStone(board, MakeSquare(cell.x, cell.y), cell.mark == DiagramMark::X ? Black : White);
    }
    SetToMove(board, toMove);
    return board;
}

// The same under freestyle.
inline Board DrawBoard(int size, const std::vector<std::string_view>& rows, Color toMove,
                       int x0 = 0, int y0 = 0) {
    return DrawBoard(TablesFor(Rule::Freestyle), size, rows, toMove, x0, y0);
}

// A BOARD ... DONE block from the mover's side: each stone x, y and the
// side (0 or 1) that played it.
inline std::string BoardBlock(const std::vector<std::array<int, 3>>& stones, int mover) {
    std::string block = "BOARD\r\n";
    for (const auto& [x, y, side] : stones)
        block += std::to_string(x) + "," + std::to_string(y) + "," + (side == mover ? "1" : "2") +
                 "\r\n";
    return block + "DONE\r\n";
}

inline std::string SquareName(Square s) {
    return std::to_string(SquareX(s)) + "," + std::to_string(SquareY(s));
}

} // namespace plus
