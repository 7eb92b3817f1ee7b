/*
 * Keeps a running account of the template matches on a board, so that values are read from totals
 * instead of a fresh scan. SetupPosition files every window once; from then on SetCell moves a
 * window between rows as stones come and go. ValueAfterStone applies the same differences to
 * copies of the totals, and both it and BestYieldingScore pick the top rank from the yielding
 * counts. The totals stay right only if each window is filed under exactly the row stored for it.
 */
#include "classic/position.h"

namespace classic {

namespace {

inline void FileMatch(Position& position, int32_t w, int32_t r) {
    const RowSummary& row = derived.rowSummary[r];
    // Window 130 sets bit 2 of word 2, since 130 = 2 * 64 + 2.
    position.matches[row.rank][w >> 6] |= uint64_t{1} << (w & 63);
    position.wordsInUse[row.rank] |= uint32_t{1} << (w >> 6);
    position.tally[row.colour] += row.score;
    position.yielding[row.colour][row.rank] += (row.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
}

// Exact inverse of FileMatch: `r` must be the row `w` was last filed under, or the tallies and
// counts drift for good.
inline void DropMatch(Position& position, int32_t w, int32_t r) {
    const RowSummary& row = derived.rowSummary[r];
    uint64_t& word = position.matches[row.rank][w >> 6];
    word &= ~(uint64_t{1} << (w & 63));
    // The shifted value is 1 only when the word has just become empty, so the summary bit stays
    // while another window of that word is still filed.
    position.wordsInUse[row.rank] &= ~(static_cast<uint32_t>(word == 0) << (w >> 6));
    position.tally[row.colour] -= row.score;
    position.yielding[row.colour][row.rank] -= (row.spaceMask & windowInArea[w]) != 0 ? 1 : 0;
}

// The score of the highest rank with a yielding match, 0 if none.
int32_t HighestYielding(const std::array<int32_t, RankCount + 1>& yielding) {
    // Ranks run from the highest score down, so the first nonzero count decides; the loop stops
    // short of the extra rank.
    for (int32_t rank = 0; rank < RankCount; ++rank)
        if (yielding[rank] != 0)
            return TemplateScores[rank];
    return 0;
}

} // namespace

void SetupPosition(Position& position, const Board& board) {
    position.board = board;
    // FileMatch only adds to what is there, so every total must be zero before the first window is
    // filed.
    for (auto& words : position.matches)
        words.fill(0);
    position.wordsInUse.fill(0);
    position.tally.fill(0);
    for (auto& counts : position.yielding)
        counts.fill(0);
    const int32_t* cells = &board[0][0];
    for (int32_t w = 0; w < WindowCount; ++w) {
        int32_t key = 0;
        // Reads the six codes as base-4 digits, first cell highest: codes 0,1,1,1,1,0 give 256 +
        // 64 + 16 + 4 = 340.
        for (const uint16_t c : windowCells[w].cell)
            key = 4 * key + cells[c];
        position.windows[w].key = static_cast<uint16_t>(key);
        const int32_t r = derived.rowOfKey[key];
        position.windows[w].row = static_cast<uint8_t>(r);
        FileMatch(position, w, r);
    }
}

int32_t SetCell(Position& position, int32_t x, int32_t y, int32_t code) {
    const int32_t previous = position.board[x][y];
    if (previous == code)
        return previous;
    position.board[x][y] = code;
    // The signed difference shifts each key without rereading the other five cells: going from
    // code 0 to 2 at window cell 2, weight 64, adds 128.
    const int32_t change = code - previous;
    const CellWindows& windows = cellWindows[CellIndex(x, y)];
    for (int32_t i = 0; i < windows.count; ++i) {
        const int32_t w = windows.entries[i].window;
        const auto key =
            static_cast<uint16_t>(position.windows[w].key + change * windows.entries[i].weight);
        position.windows[w].key = key;
        const int32_t before = position.windows[w].row;
        const int32_t after = derived.rowOfKey[key];
        // The new key is already stored by now; with the row unchanged, the filing and totals
        // still hold.
        if (before == after)
            continue;
        position.windows[w].row = static_cast<uint8_t>(after);
        DropMatch(position, w, before);
        FileMatch(position, w, after);
    }
    return previous;
}

int32_t ValueAfterStone(const Position& position, int32_t x, int32_t y, int32_t colour,
                        int32_t turnTimeout) {
    // Only the tallies and yielding counts are copied, because the value depends on nothing else;
    // the match bits are left alone.
    std::array<int32_t, 4> tally = position.tally;
    auto yielding = position.yielding;
    const int32_t change = colour - position.board[x][y];
    if (change != 0) {
        const CellWindows& windows = cellWindows[CellIndex(x, y)];
        for (int32_t i = 0; i < windows.count; ++i) {
            const int32_t w = windows.entries[i].window;
            const auto key =
                static_cast<uint16_t>(position.windows[w].key + change * windows.entries[i].weight);
            // The stored row is still the one before the stone, so taking it out and adding the
            // new row gives the same totals SetCell would reach.
            const RowSummary& before = derived.rowSummary[position.windows[w].row];
            const RowSummary& after = derived.rowSummary[derived.rowOfKey[key]];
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
        // Counts the stone itself without reading its cell, then walks both ways: three neighbours
        // on one side and one on the other make 5. Four steps a side are enough, as four in a row
        // already complete the run.
        int32_t run = 1;
        for (const int32_t sign : {-1, 1}) {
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

int32_t BestYieldingScore(const Position& position, int32_t colour) {
    return HighestYielding(position.yielding[colour]);
}

// Positive values favour the engine. The better side's best score counts four times: 90 against 80
// gives 4 * 90 - 80 = 280, and 80 against 90 gives -280. The tallies decide only when the bests
// are equal after the bonus.
int32_t PositionValueOf(int32_t bestOwnScore, int32_t bestOpponentScore, int32_t ownTally,
                        int32_t opponentTally, int32_t movedColour, int32_t turnTimeout) {
    // Tempo: with a long turn the side to move is worth a little more.
    if (turnTimeout > 6000) {
        // The bonus goes to the side that did not just move: at 80 each after an opponent stone,
        // the engine's 100 gives 4 * 100 - 80 = 320.
        if (movedColour == CellOpponent)
            bestOwnScore += 20;
        else
            bestOpponentScore += 20;
    }
    const int32_t e = bestOwnScore;
    const int32_t o = bestOpponentScore;
    if (e > o)
        return 4 * e - o;
    if (e < o)
        return e - 4 * o;
    return ownTally - opponentTally;
}

} // namespace classic
