// Board positions drawn as text, for both engines' tests. The legend is here:
// 'X' and 'O' are the two colours and '.' an empty cell; which side each
// colour is, and the board the cells go on, are the engine fixtures' (the
// classic engine's own stone and the opponent's, Plus's Black and White).
// A row of text is one value of the second coordinate (y, down the page) and
// a character one value of the first (x, across); the diagram's first
// character lies at the origin (x0, y0).
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

enum class DiagramMark { Empty, X, O };

struct DiagramCell {
    int x = 0;
    int y = 0;
    DiagramMark mark = DiagramMark::Empty;
};

// The mark of a legend character; false (and a test failure naming the
// cell) for any other character.
inline bool DiagramMarkOf(char c, int x, int y, DiagramMark& mark) {
    switch (c) {
        case '.': mark = DiagramMark::Empty; return true;
        case 'X': mark = DiagramMark::X; return true;
        case 'O': mark = DiagramMark::O; return true;
        default:
            ADD_FAILURE() << "diagram cell '" << c << "' at (" << x << ", " << y << ")";
            return false;
    }
}

// A cell that the engine's board has no place for: a test failure naming it.
inline void DiagramCellOffBoard(const DiagramCell& cell) {
    const char c = cell.mark == DiagramMark::X ? 'X' : cell.mark == DiagramMark::O ? 'O' : '.';
    ADD_FAILURE() << "diagram cell '" << c << "' at (" << cell.x << ", " << cell.y
                  << ") is off the board";
}

// The cells of `rows`, one string a row, every character a cell.
inline std::vector<DiagramCell> DiagramCells(const std::vector<std::string_view>& rows, int x0,
                                             int y0) {
    std::vector<DiagramCell> cells;
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = 0; column < rows[row].size(); ++column) {
            DiagramCell cell;
            cell.x = x0 + static_cast<int>(column);
            cell.y = y0 + static_cast<int>(row);
            if (DiagramMarkOf(rows[row][column], cell.x, cell.y, cell.mark))
                cells.push_back(cell);
        }
    }
    return cells;
}

// The cells of one text, a line a row: blanks and tabs are ignored, and so
// are lines without cells, so a diagram can be an indented raw string with
// its cells spaced out.
inline std::vector<DiagramCell> DiagramCellsOfText(std::string_view text, int x0, int y0) {
    std::vector<DiagramCell> cells;
    int x = x0;
    int y = y0;
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\n') {
            if (x != x0)
                ++y;
            x = x0;
            continue;
        }
        DiagramCell cell;
        cell.x = x;
        cell.y = y;
        if (DiagramMarkOf(c, x, y, cell.mark))
            cells.push_back(cell);
        ++x;
    }
    return cells;
}
