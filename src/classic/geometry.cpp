/*
 * Numbers the board's six-cell windows and precomputes what a match needs, so that later code
 * looks up cells and template facts instead of working them out. Window shapes and per-cell lists
 * are ready at start-up, while the pattern tables are filled when BuildPatternTables runs.
 */
#include "classic/geometry.h"

namespace classic {

namespace {

constexpr std::array<WindowCells, WindowCount> BuildWindowCells() {
    std::array<WindowCells, WindowCount> windows{};
    int32_t w = 0;
    for (int32_t x = 0; x <= RingFar; ++x) {
        for (int32_t y = 0; y <= RingFar; ++y) {
            for (int32_t direction = 1; direction <= 4; ++direction) {
                // An anti-diagonal steps down in x and up in y: from (5, 16) it just reaches (0,
                // 21). The loop order and this skip fix each window's number and mirror ScanLines,
                // so rising w is scan order.
                if (direction == 4 && (x < 5 || y > 16))
                    continue;
                WindowCells& window = windows[w++];
                window.direction = static_cast<uint8_t>(direction);
                window.inArea = 0;
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t cx = x + k * DirectionStep[direction][0];
                    const int32_t cy = y + k * DirectionStep[direction][1];
                    // Cell (11, 11) becomes 11 * 27 + 11 = 308, which Selection::Offer splits
                    // again by division and remainder.
                    window.cell[k] = static_cast<uint16_t>(cx * BoardCells + cy);
                    if (cx >= PlayFirst && cx <= PlayLast && cy >= PlayFirst && cy <= PlayLast)
                        window.inArea = static_cast<uint8_t>(window.inArea | (1 << k));
                }
            }
        }
    }
    return windows;
}

constexpr std::array<uint8_t, WindowCount> BuildWindowInArea() {
    std::array<uint8_t, WindowCount> inArea{};
    const std::array<WindowCells, WindowCount> windows = BuildWindowCells();
    for (int32_t w = 0; w < WindowCount; ++w)
        inArea[w] = windows[w].inArea;
    return inArea;
}

std::array<CellWindows, CellCount> BuildCellWindows() {
    std::array<CellWindows, CellCount> cells{};
    for (int32_t w = 0; w < WindowCount; ++w) {
        for (int32_t k = 0; k < 6; ++k) {
            CellWindows& list = cells[windowCells[w].cell[k]];
            // The second value is the cell's weight in the pattern key, two bits a cell with the
            // first cell highest: k = 0 gives 1024, k = 5 gives 1.
            list.entries[list.count++] = {static_cast<uint16_t>(w),
                                          static_cast<uint16_t>(1 << (2 * (5 - k)))};
        }
    }
    return cells;
}

void BuildDerivedTables() {
    std::array<RowSummary, TemplateRows + 1>& rowSummary = derived.rowSummary;
    rowSummary[0] = RowSummary{};
    // Row 0 stands for no template, so its rank lies one past the last real one.
    rowSummary[0].rank = RankCount;
    for (int32_t r = 1; r <= TemplateRows; ++r) {
        const PatternTemplate& row = TemplateTable[r];
        RowSummary summary;
        summary.score = static_cast<int16_t>(row.score);
        for (int32_t rank = 0; rank < RankCount; ++rank)
            if (TemplateScores[rank] == row.score)
                summary.rank = static_cast<uint8_t>(rank);
        summary.colour = static_cast<uint8_t>(row.colour);
        summary.spaceCount = static_cast<uint8_t>(row.spaceCount);
        for (int32_t j = 1; j <= row.spaceCount; ++j) {
            const int32_t o = row.spacePositions[j];
            summary.spaces[j - 1] = static_cast<uint8_t>(o);
            summary.spaceMask = static_cast<uint8_t>(summary.spaceMask | (1 << o));
        }
        rowSummary[r] = summary;
    }
    for (int32_t key = 0; key < PatternIndexSize; ++key)
        derived.rowOfKey[key] = static_cast<uint8_t>(PatternIndex[key]);
}

} // namespace

// The window shapes depend on the board's size alone: built at compile time,
// so that the per-cell lists built at start-up can read them whatever the
// order of initialisation.
constinit const std::array<WindowCells, WindowCount> windowCells = BuildWindowCells();
constinit const std::array<uint8_t, WindowCount> windowInArea = BuildWindowInArea();
const std::array<CellWindows, CellCount> cellWindows = BuildCellWindows();
DerivedTables derived;

// The derived tables are copied from TemplateTable and PatternIndex, so they must be built last.
void BuildPatternTables() {
    TemplateTable = {};
    PatternIndex = {};
    templateCount = BuildTemplates();
    BuildDerivedTables();
}

} // namespace classic
