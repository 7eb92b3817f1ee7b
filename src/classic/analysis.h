// Position analysis: the line scan files every template match by score, and
// AnalysePosition turns the matches into ranked candidate moves and one value.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "classic/board.h"
#include "classic/geometry.h"
#include "classic/patterns.h"
#include "classic/position.h"

namespace classic {

struct PatternMatch {
    int32_t x; // start cell of the window
    int32_t y;
    int32_t direction;
    int32_t templateRow;
};

// Matches of one template score, in scan order, at slots 1..count.
struct ScoreBucket {
    int32_t count = 0;
    std::array<PatternMatch, MaxMatches + 1> entries;
};

// One bucket per template score. Only nine scores exist, so the buckets are
// kept for those alone and addressed by score.
struct ScoreBuckets {
    std::array<ScoreBucket, TemplateScores.size()> byRank;
    ScoreBucket& operator[](int32_t score);
    const ScoreBucket& operator[](int32_t score) const;
};

// Fills `buckets` (emptied first) with every window of `board` that spells a
// template: start x outer, start y inner, directions 1 to 4.
void ScanLines(const Board& board, ScoreBuckets& buckets);

// Element 0 is a header whose score holds the number n of entries 1..n.
using MoveList = std::vector<CandidateMove>;

inline int32_t MoveCount(const MoveList& list) {
    return list.empty() ? 0 : list[0].score;
}

// A selected list never names a cell twice, so it holds at most the 400
// playing cells.
constexpr int32_t MaxListMoves = 400;

// One candidate of the working list, packed.
struct Candidate {
    uint16_t cell;
    int16_t score;
    uint8_t direction;
    uint8_t colour;
    uint8_t raised; // 1 once a crossing bonus has changed the score
};

// A crossing bonus raises a score by 5 at most beyond the highest template
// score, so every candidate score is below 256.
constexpr int32_t ScoreBins = 256;
static_assert(TemplateScores[0] + 5 < ScoreBins);

// Every listed space of every match, at most.
constexpr int32_t MaxCandidates = WindowCount * 6;
static_assert(MaxCandidates <= UINT16_MAX);

// The candidates of one cell in list order; a cell lies in 24 windows, and a
// match lists it once at most. One cache line a cell.
struct alignas(64) CellGroup {
    uint32_t stamp;
    uint8_t count;
    uint8_t directions; // bit d for a candidate in direction d
    std::array<uint16_t, MaxWindowsPerCell> members;
};

// The analysis's working space, kept by its caller between calls so that no
// call allocates. Per-cell entries are valid only where their stamp equals
// the call's generation, which spares clearing 729 cells on every call.
struct AnalysisScratch {
    std::array<Candidate, MaxCandidates> work;
    // The candidates whose score a bonus changed, and the best such score of
    // each colour.
    std::array<uint16_t, MaxCandidates> raised;
    int32_t raisedCount = 0;
    std::array<uint16_t, MaxCandidates> inListOrder;
    std::array<uint64_t, (MaxCandidates + 63) / 64> raisedBits{}; // all 0 between calls
    std::array<int32_t, ScoreBins> binCount{};                    // all 0 between calls
    std::array<int32_t, 4> bestRaised{};
    // Where each rank's candidates begin in the working list.
    std::array<int32_t, RankCount + 1> rankBegin{};
    std::array<CellGroup, CellCount> groups;
    std::array<uint16_t, CellCount> groupCells; // the cells with candidates
    int32_t groupCellCount = 0;
    std::array<uint32_t, CellCount> listStamp;
    std::array<uint16_t, CellCount> listSlot;
    uint32_t generation = 0;
};

// Clears the working space, as for a first call.
void ClearScratch(AnalysisScratch& scratch);

// The static judgement of a kept Position: writes the header and the selected
// candidates (x, y, score) into list[0..n] (room for MaxListMoves + 1
// elements; only x, y and score are written in the entries) and returns the
// value from the engine's side. `movedColour` is the colour that has just
// moved; crossing bonuses and the sort run only when `depth` is below 6; a
// turn timeout above 6000 ms gives the side to move a tempo bonus.
int32_t AnalysePosition(const Position& position, AnalysisScratch& scratch, CandidateMove* list,
                        int32_t depth, int32_t movedColour, int32_t turnTimeout);

} // namespace classic
