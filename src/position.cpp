/*
 * Keeps every six-cell window of a board classified by the template it matches, so that changing
 * one cell touches just the windows through that cell, not the whole board. SetupPosition must
 * come first: it fills the shared row tables and files each window. SetCell then moves windows
 * between ranks, while ValueAfterStone works out the same changes on copies. Values rest on the
 * score tally of each colour and on its best match with a listed space on the playing area.
 */
#include "position.h"

namespace {

struct WindowOfCell {
    uint16_t window;
    uint16_t weight; // the cell's place value in the window's key: 4^(5 - k)
};

struct CellWindows {
    uint8_t count = 0;
    std::array<WindowOfCell, MaxWindowsPerCell> entries{};
};

// Numbers the windows by start x, then start y, then direction, as a full line scan meets them, so
// rising bits in a match set follow scan order.
constexpr std::array<WindowCells, WindowCount> BuildWindowCells() {
    std::array<WindowCells, WindowCount> windows{};
    int32_t w = 0;
    for (int32_t x = 0; x <= RingFar; ++x) {
        for (int32_t y = 0; y <= RingFar; ++y) {
            for (int32_t direction = 1; direction <= 4; ++direction) {
                // Direction 4 has falling x and rising y: from x = 4 the sixth cell would be at x
                // = -1, from y = 17 at y = 22, past the ring.
                if (direction == 4 && (x < 5 || y > 16))
                    continue;
                WindowCells& window = windows[w++];
                window.direction = static_cast<uint8_t>(direction);
                window.inArea = 0;
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t cx = x + k * DirectionStep[direction][0];
                    const int32_t cy = y + k * DirectionStep[direction][1];
                    window.cell[k] = static_cast<uint16_t>(cx * BoardCells + cy);
                    // Bit k marks cell k as playable: from (0, 10) in direction 1 only the first
                    // cell is on the ring, which gives binary 111110, or 62.
                    if (cx >= PlayFirst && cx <= PlayLast && cy >= PlayFirst && cy <= PlayLast)
                        window.inArea = static_cast<uint8_t>(window.inArea | (1 << k));
                }
            }
        }
    }
    return windows;
}

std::array<CellWindows, CellCount> BuildCellWindows() {
    std::array<CellWindows, CellCount> cells{};
    for (int32_t w = 0; w < WindowCount; ++w) {
        for (int32_t k = 0; k < 6; ++k) {
            CellWindows& list = cells[windowCells[w].cell[k]];
            list.entries[list.count++] = {static_cast<uint16_t>(w),
                                          static_cast<uint16_t>(1 << (2 * (5 - k)))};
        }
    }
    return cells;
}

const std::array<CellWindows, CellCount> cellWindows = BuildCellWindows();

// windowCells[w].inArea, packed for the updates.
std::array<uint8_t, WindowCount> BuildWindowInArea() {
    std::array<uint8_t, WindowCount> inArea{};
    for (int32_t w = 0; w < WindowCount; ++w)
        inArea[w] = windowCells[w].inArea;
    return inArea;
}

const std::array<uint8_t, WindowCount> windowInArea = BuildWindowInArea();

// PatternIndex narrowed to a byte per key, which keeps the lookup in cache.
std::array<uint8_t, PatternIndexSize> rowOfKey{};

// Enters window w under row r in four records that must stay in step. Row 0, no template, goes to
// the extra rank RankCount, which saves a branch. A match counts as yielding once, however many of
// its listed spaces are playable.
inline void FileMatch(Position& position, int32_t w, int32_t r) {
    const RowSummary& row = rowSummary[r];
    position.matches[row.rank][w >> 6] |= uint64_t{1} << (w & 63);
    position.wordsInUse[row.rank] |= uint32_t{1} << (w >> 6);
    position.tally[row.colour] += row.score;
    position.yielding[row.colour][row.rank] += (row.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
}

// Exact reverse of FileMatch; r must be the row w is filed under, or the sums drift.
inline void DropMatch(Position& position, int32_t w, int32_t r) {
    const RowSummary& row = rowSummary[r];
    uint64_t& word = position.matches[row.rank][w >> 6];
    word &= ~(uint64_t{1} << (w & 63));
    // The summary bit is cleared only when the whole word is empty, as other windows in it may
    // still match at this rank.
    position.wordsInUse[row.rank] &= ~(static_cast<uint32_t>(word == 0) << (w >> 6));
    position.tally[row.colour] -= row.score;
    position.yielding[row.colour][row.rank] -= (row.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
}

// The score of the highest rank with a yielding match, 0 if none.
int32_t HighestYielding(const std::array<int32_t, RankCount + 1>& yielding) {
    // Scores fall as rank rises, so the first non-zero count is the best; the extra rank is not
    // looked at.
    for (int32_t rank = 0; rank < RankCount; ++rank)
        if (yielding[rank] != 0)
            return TemplateScores[rank];
    return 0;
}

void RefreshRowSummary() {
    rowSummary[0] = RowSummary{};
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
        // The template's list starts at index 1, the packed copy at 0. Bit o of the mask stands
        // for offset o, the same layout as inArea.
        for (int32_t j = 1; j <= row.spaceCount; ++j) {
            const int32_t o = row.spacePositions[j];
            summary.spaces[j - 1] = static_cast<uint8_t>(o);
            summary.spaceMask = static_cast<uint8_t>(summary.spaceMask | (1 << o));
        }
        rowSummary[r] = summary;
    }
    for (int32_t key = 0; key < PatternIndexSize; ++key)
        rowOfKey[key] = static_cast<uint8_t>(PatternIndex[key]);
}

} // namespace

// Built at compile time, so that cellWindows and windowInArea, built at
// start-up, can read it whatever the order of initialisation.
constinit const std::array<WindowCells, WindowCount> windowCells = BuildWindowCells();
std::array<RowSummary, TemplateRows + 1> rowSummary{};

// Rebuilds everything from the board. Windows without a match are filed too, so a later SetCell
// has an old entry to drop for each window.
void SetupPosition(Position& position, const Board& board) {
    RefreshRowSummary();
    position.board = board;
    for (auto& words : position.matches)
        words.fill(0);
    position.wordsInUse.fill(0);
    position.tally.fill(0);
    for (auto& counts : position.yielding)
        counts.fill(0);
    const int32_t* cells = &board[0][0];
    for (int32_t w = 0; w < WindowCount; ++w) {
        int32_t key = 0;
        // Reads the cell codes as base-4 digits, first cell highest: a lone engine stone (code 2)
        // at offset 2 gives 2 * 64 = 128.
        for (const uint16_t c : windowCells[w].cell)
            key = 4 * key + cells[c];
        position.windows[w].key = static_cast<uint16_t>(key);
        const int32_t r = rowOfKey[key];
        position.windows[w].row = static_cast<uint8_t>(r);
        FileMatch(position, w, r);
    }
}

// Returns the old code, so a change is undone by setting that code again. Codes must be 0 to 3, or
// a digit would carry into its neighbour in the key.
int32_t SetCell(Position& position, int32_t x, int32_t y, int32_t code) {
    const int32_t previous = position.board[x][y];
    if (previous == code)
        return previous;
    position.board[x][y] = code;
    const int32_t change = code - previous;
    const CellWindows& windows = cellWindows[CellIndex(x, y)];
    for (int32_t i = 0; i < windows.count; ++i) {
        const int32_t w = windows.entries[i].window;
        const auto key =
            static_cast<uint16_t>(position.windows[w].key + change * windows.entries[i].weight);
        position.windows[w].key = key;
        const int32_t before = position.windows[w].row;
        const int32_t after = rowOfKey[key];
        // The key is stored even when the row stays the same, because later changes add to it;
        // only the refiling can be skipped.
        if (before == after)
            continue;
        position.windows[w].row = static_cast<uint8_t>(after);
        DropMatch(position, w, before);
        FileMatch(position, w, after);
    }
    return previous;
}

// Gives the value as if the cell held this stone, leaving the position untouched. The match sets
// are not copied, since the value does not use them.
int32_t ValueAfterStone(const Position& position, int32_t x, int32_t y, int32_t colour,
                        int32_t turnTimeout) {
    std::array<int32_t, 4> tally = position.tally;
    auto yielding = position.yielding;
    const int32_t change = colour - position.board[x][y];
    if (change != 0) {
        const CellWindows& windows = cellWindows[CellIndex(x, y)];
        for (int32_t i = 0; i < windows.count; ++i) {
            const int32_t w = windows.entries[i].window;
            const auto key =
                static_cast<uint16_t>(position.windows[w].key + change * windows.entries[i].weight);
            // No test for an unchanged row is needed: it is taken off and added back, which
            // cancels.
            const RowSummary& before = rowSummary[position.windows[w].row];
            const RowSummary& after = rowSummary[rowOfKey[key]];
            tally[before.colour] -= before.score;
            yielding[before.colour][before.rank] -=
                (before.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
            tally[after.colour] += after.score;
            yielding[after.colour][after.rank] += (after.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
        }
    }
    return PositionValueOf(HighestYielding(yielding[CellOwn]),
                           HighestYielding(yielding[CellOpponent]), tally[CellOwn],
                           tally[CellOpponent], colour, turnTimeout);
}

// Returns 1 if the stone at (x, y) makes five or more in a row. Its own cell is not read, so it
// need not be on the board yet.
int32_t FiveThroughStone(const Position& position, int32_t x, int32_t y, int32_t colour) {
    static constexpr int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    const auto onLine = [](int32_t v) { return v >= PlayFirst && v <= PlayLast; };
    for (const auto& step : steps) {
        const int32_t dx = step[0];
        const int32_t dy = step[1];
        // As in FiveInRow, only the coordinates that change along the line
        // must stay on the playing area. A stone off it in such a coordinate
        // leaves at most four playing cells of the line within reach.
        if ((dx != 0 && !onLine(x)) || (dy != 0 && !onLine(y)))
            continue;
        int32_t run = 1;
        for (const int32_t sign : {-1, 1}) {
            // Four cells each way are enough for a five through the stone. Two stones on either
            // side give 1 + 2 + 2 = 5.
            for (int32_t k = 1; k <= 4; ++k) {
                const int32_t cx = x + sign * k * dx;
                const int32_t cy = y + sign * k * dy;
                if ((dx != 0 && !onLine(cx)) || (dy != 0 && !onLine(cy)) ||
                    position.board[cx][cy] != colour)
                    break;
                ++run;
            }
        }
        if (run >= 5)
            return 1;
    }
    return 0;
}

// Reads the kept counts, so no window is visited.
int32_t BestYieldingScore(const Position& position, int32_t colour) {
    return HighestYielding(position.yielding[colour]);
}
