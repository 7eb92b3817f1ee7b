// Position analysis: the line scan files every template match by score, and
// ScoreBoard turns the matches into ranked candidate moves and one value.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board.h"
#include "patterns.h"

struct PatternMatch {
    int32_t x; // start cell of the window
    int32_t y;
    int32_t direction;
    int32_t templateRow;
};

// Windows the scan takes: 22 x 22 start cells in each of directions 1 to 3 and
// 17 x 17 in direction 4, each giving at most one match.
constexpr int32_t MaxMatches = 3 * 22 * 22 + 17 * 17;
static_assert(MaxMatches == 1741);

// Matches of one template score, in scan order, at slots 1..count.
struct ScoreBucket {
    int32_t count = 0;
    std::array<PatternMatch, MaxMatches + 1> entries;
};

// The nine template scores, highest first: the order in which the buckets are read.
constexpr std::array<int32_t, 9> TemplateScores = {200, 90, 80, 70, 60, 50, 40, 30, 20};

// One bucket per template score. Only nine scores exist, so the buckets are
// kept for those alone and addressed by score.
struct ScoreBuckets {
    std::array<ScoreBucket, TemplateScores.size()> byRank;
    ScoreBucket& operator[](int32_t score);
    const ScoreBucket& operator[](int32_t score) const;
};

// Direction codes with their steps: 1 along the first index, 2 along the
// second, 3 the diagonal on which both grow, 4 the anti-diagonal on which the
// first index falls while the second grows.
constexpr int32_t DirectionStep[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 1}};

// Fills `buckets` (emptied first) with every window of `board` that spells a
// template: start x outer, start y inner, directions 1 to 4.
void ScanLines(const Board& board, ScoreBuckets& buckets);

// Element 0 is a header whose score holds the number n of entries 1..n.
using MoveList = std::vector<CandidateMove>;

inline int32_t MoveCount(const MoveList& list) {
    return list.empty() ? 0 : list[0].score;
}

// The static judgement of a position: fills `moveList` with the selected
// candidates (x, y, score) and returns the value from the engine's side.
// `movedColour` is the colour that has just moved; crossing bonuses and the
// sort run only when `depth` is below 6; a turn timeout above 6000 ms gives the
// side to move a tempo bonus.
int32_t ScoreBoard(const Board& board, MoveList& moveList, int32_t depth, int32_t movedColour,
                   int32_t turnTimeout);

// A selected list never names a cell twice, so it holds at most the 400
// playing cells.
constexpr int32_t MaxListMoves = 400;

struct Position;

// ScoreBoard on a kept Position: writes the header and the selected candidates
// into list[0..n] (room for MaxListMoves + 1 elements; only x, y and score are
// written in the entries) and returns the same value ScoreBoard gives.
int32_t AnalysePosition(const Position& position, CandidateMove* list, int32_t depth,
                        int32_t movedColour, int32_t turnTimeout);

// The position value from the best candidate score of each side (before the
// tempo bonus, which this adds) and the two tallies.
int32_t PositionValueOf(int32_t bestOwnScore, int32_t bestOpponentScore, int32_t ownTally,
                        int32_t opponentTally, int32_t movedColour, int32_t turnTimeout);
