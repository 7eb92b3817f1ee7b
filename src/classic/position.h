// The position the search plays on: one board on which stones are put and
// taken away again, with the template match of every line window kept up to
// date. A stone lies in at most 24 of the 1,741 windows, so a move costs two
// dozen window updates instead of a scan of the whole board.
#pragma once

#include <array>
#include <cstdint>

#include "classic/board.h"
#include "classic/geometry.h"

namespace classic {

constexpr int32_t MatchWords = (WindowCount + 63) / 64;
static_assert(MatchWords <= 32);

// One window's cells as a PatternIndex key, and its template row (0 for
// none), side by side so that an update reads both at once.
struct WindowState {
    uint16_t key;
    uint8_t row;
    bool operator==(const WindowState&) const = default;
};

struct Position {
    Board board;
    std::array<WindowState, WindowCount> windows;
    // Matching windows by score rank, one bit per window number, and for each
    // rank one bit per word of it that is not zero.
    // Windows without a match are filed too, under an extra rank and colour
    // 0 that nothing reads, so that an update never has to test for them.
    std::array<std::array<uint64_t, MatchWords>, RankCount + 1> matches;
    std::array<uint32_t, RankCount + 1> wordsInUse;
    // Sum of the scores of all matches of each colour (indexed by colour).
    std::array<int32_t, 4> tally;
    // Matches that list at least one space in the playing area, by colour
    // and rank: the ones that yield candidates.
    std::array<std::array<int32_t, RankCount + 1>, 4> yielding;
};

// Makes `position` hold `board`. Reads the derived tables, so the pattern
// tables must have been built.
void SetupPosition(Position& position, const Board& board);

// Writes `code` into cell (x, y), whatever stood there, and brings every
// window through it up to date. Returns the code that stood there, so that
// the same call with it restores the position exactly.
int32_t SetCell(Position& position, int32_t x, int32_t y, int32_t code);

// The value AnalysePosition would give at a depth of 6 or more for the position
// with `colour` written into cell (x, y), worked out from the windows through
// that cell alone; `position` itself is not changed.
int32_t ValueAfterStone(const Position& position, int32_t x, int32_t y, int32_t colour,
                        int32_t turnTimeout);

// What FiveInRow finds for `colour` through cell (x, y) once a stone of
// `colour` stands there, worked out without writing the stone: 1 for a run
// of five or more in the playing area, else 0.
int32_t FiveThroughStone(const Position& position, int32_t x, int32_t y, int32_t colour);

// The highest template score among the matches of `colour` that yield a
// candidate, 0 if none: the best candidate score of that side when no
// crossing bonus is given.
int32_t BestYieldingScore(const Position& position, int32_t colour);

// The position value from the best candidate score of each side (before the
// tempo bonus, which this adds) and the two tallies.
int32_t PositionValueOf(int32_t bestOwnScore, int32_t bestOpponentScore, int32_t ownTally,
                        int32_t opponentTally, int32_t movedColour, int32_t turnTimeout);

} // namespace classic
