// The fixed shapes of the line scan: the four directions, the numbered
// six-cell windows and the windows through each cell, the score ranks, and
// the packed summary of every template row. Built once at start-up, after
// the template table, and only read from then on.
#pragma once

#include <array>
#include <cstdint>

#include "classic/board.h"
#include "classic/patterns.h"

namespace classic {

// Direction codes with their steps: 1 along the first index, 2 along the
// second, 3 the diagonal on which both grow, 4 the anti-diagonal on which the
// first index falls while the second grows.
constexpr int32_t DirectionStep[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 1}};

// Windows the scan takes: 22 x 22 start cells in each of directions 1 to 3 and
// 17 x 17 in direction 4, each giving at most one match.
constexpr int32_t MaxMatches = 3 * 22 * 22 + 17 * 17;
static_assert(MaxMatches == 1741);

// The nine template scores, highest first: the order in which matches are read.
constexpr std::array<int32_t, 9> TemplateScores = {200, 90, 80, 70, 60, 50, 40, 30, 20};

// Windows are numbered in scan order (start x outer, start y inner, directions
// 1 to 4), so walking window numbers upward visits matches in the order in
// which the line scan files them.
constexpr int32_t WindowCount = MaxMatches;
constexpr int32_t CellCount = BoardCells * BoardCells;
constexpr int32_t RankCount = static_cast<int32_t>(TemplateScores.size());
constexpr int32_t MaxWindowsPerCell = 24;

inline int32_t CellIndex(int32_t x, int32_t y) {
    return x * BoardCells + y;
}

// The fixed shape of one window.
struct WindowCells {
    std::array<uint16_t, 6> cell; // cell index of window cells 0..5
    uint8_t inArea;               // bit k set when cell k lies in the playing area
    uint8_t direction;
};
extern const std::array<WindowCells, WindowCount> windowCells;
// windowCells[w].inArea, packed on its own for the updates.
extern const std::array<uint8_t, WindowCount> windowInArea;

// The windows through one cell, with the cell's place value in each window's
// key: 4^(5 - k) for window cell k.
struct WindowOfCell {
    uint16_t window;
    uint16_t weight;
};
struct CellWindows {
    uint8_t count = 0;
    std::array<WindowOfCell, MaxWindowsPerCell> entries{};
};
extern const std::array<CellWindows, CellCount> cellWindows;

// What the analysis needs of a template row, packed. Row 0 (no match) has
// the extra rank RankCount and colour 0, which nothing reads.
struct RowSummary {
    int16_t score = 0;
    uint8_t rank = 0; // index into TemplateScores
    uint8_t colour = 0;
    uint8_t spaceMask = 0; // bit k set when window cell k is a listed space
    uint8_t spaceCount = 0;
    std::array<uint8_t, 6> spaces{}; // listed spaces in list order
};

// The tables derived from the template table. BuildPatternTables alone
// writes them, once at start-up; everything else only reads them.
struct DerivedTables {
    std::array<RowSummary, TemplateRows + 1> rowSummary{};
    // PatternIndex narrowed to a byte per key, which keeps the lookup in cache.
    std::array<uint8_t, PatternIndexSize> rowOfKey{};
};
extern DerivedTables derived;

// Builds the template table and pattern index afresh, then the tables
// derived from them. Each engine's start-up calls it once.
void BuildPatternTables();

} // namespace classic
