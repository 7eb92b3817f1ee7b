#include "analysis.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <utility>

#include "position.h"

namespace {

constexpr std::array<int8_t, 201> RankOfScore = [] {
    std::array<int8_t, 201> rank{};
    rank.fill(-1);
    for (size_t r = 0; r < TemplateScores.size(); ++r)
        rank[TemplateScores[r]] = static_cast<int8_t>(r);
    return rank;
}();

} // namespace

ScoreBucket& ScoreBuckets::operator[](int32_t score) {
    return byRank[RankOfScore[score]];
}

const ScoreBucket& ScoreBuckets::operator[](int32_t score) const {
    return byRank[RankOfScore[score]];
}

void ScanLines(const Board& board, ScoreBuckets& buckets) {
    for (ScoreBucket& bucket : buckets.byRank)
        bucket.count = 0;
    for (int32_t x = 0; x <= RingFar; ++x) {
        for (int32_t y = 0; y <= RingFar; ++y) {
            for (int32_t direction = 1; direction <= 4; ++direction) {
                // The anti-diagonal runs toward a smaller first index, so its
                // windows start at x >= 5; they may end on the ring at y = 21.
                if (direction == 4 && (x < 5 || y > 16))
                    continue;
                const int32_t dx = DirectionStep[direction][0];
                const int32_t dy = DirectionStep[direction][1];
                int32_t key = 0;
                for (int32_t k = 0; k < 6; ++k)
                    key = 4 * key + board[x + k * dx][y + k * dy];
                const int32_t row = PatternIndex[key];
                if (row == 0)
                    continue;
                ScoreBucket& bucket = buckets[TemplateTable[row].score];
                bucket.entries[++bucket.count] = PatternMatch{x, y, direction, row};
            }
        }
    }
}

namespace {

// One candidate of the working list, packed.
struct Candidate {
    uint16_t cell;
    int16_t score;
    uint8_t direction;
    uint8_t colour;
    uint8_t combined;
};

// Every listed space of every match, at most.
constexpr int32_t MaxCandidates = WindowCount * 6;
constexpr uint16_t NoCandidate = UINT16_MAX;
static_assert(MaxCandidates < NoCandidate);
// A crossing bonus raises a score by 5 at most beyond the highest template
// score, so every candidate score fits one counting-sort bin below 256.
constexpr int32_t ScoreBins = 256;
static_assert(TemplateScores[0] + 5 < ScoreBins);

// Per-call working space, kept between calls so that no call allocates.
// Per-cell entries are valid only where their stamp equals the call's
// generation, which spares clearing 729 cells on every call.
struct Scratch {
    std::array<Candidate, MaxCandidates> work;
    std::array<uint16_t, MaxCandidates> order;
    std::array<uint16_t, MaxCandidates> nextOfCell;
    std::array<int32_t, ScoreBins> binStart;
    std::array<uint32_t, CellCount> groupStamp;
    std::array<uint16_t, CellCount> firstOfCell;
    std::array<uint16_t, CellCount> lastOfCell;
    std::array<uint8_t, CellCount> directionsOfCell; // bit d for a candidate in direction d
    std::array<uint32_t, CellCount> listStamp;
    std::array<uint16_t, CellCount> listSlot;
    uint32_t generation = 0;
};

Scratch scratch;

void NextGeneration() {
    if (++scratch.generation == 0) {
        scratch.groupStamp.fill(0);
        scratch.listStamp.fill(0);
        scratch.generation = 1;
    }
}

// The leading ranks, whose scores are LevelOne or more: the candidates that
// take part in the crossing bonuses.
constexpr int32_t BonusRanks = [] {
    int32_t ranks = 0;
    while (ranks < RankCount && TemplateScores[ranks] >= LevelOne)
        ++ranks;
    return ranks;
}();

// Visits the candidates of ranks first..end-1 in collection order: scores
// falling, matches in scan order within a score, listed spaces in list order
// within a match. Spaces off the playing area (possible only before the ring
// is laid) are passed over. `visit` returns false to stop; so does this.
template <typename Visit>
bool ForEachCandidate(const Position& position, int32_t first, int32_t end, Visit&& visit) {
    for (int32_t rank = first; rank < end; ++rank) {
        const int32_t s = TemplateScores[rank];
        const auto& words = position.matches[rank];
        for (uint32_t used = position.wordsInUse[rank]; used != 0; used &= used - 1) {
            const int32_t i = std::countr_zero(used);
            for (uint64_t bits = words[i]; bits != 0; bits &= bits - 1) {
                const int32_t w = i * 64 + std::countr_zero(bits);
                const RowSummary& row = rowSummary[position.row[w]];
                const WindowCells& window = windowCells[w];
                for (int32_t j = 0; j < row.spaceCount; ++j) {
                    const int32_t o = row.spaces[j];
                    if (((window.inArea >> o) & 1) == 0)
                        continue;
                    if (!visit(window.cell[o], s, window.direction, row.colour))
                        return false;
                }
            }
        }
    }
    return true;
}

// The selection by score bands into the caller's list, one candidate at a
// time in final order.
struct Selection {
    CandidateMove* list;
    int32_t top = 0;
    int32_t n = 0;
    int32_t bandFloor = 0;

    // Takes the candidate or refuses it; false once the selection stops.
    bool Offer(int32_t cell, int32_t s) {
        constexpr int32_t selectionLimit = 5;
        if (s >= LevelFour) {
            // every four is taken
        } else if (s >= LevelOpenThree) {
            if (top >= LevelFour)
                return false;
        } else if (s >= LevelClosedThree) {
            if ((top >= LevelOpenThree && n >= selectionLimit + 2) ||
                (n >= selectionLimit && s < bandFloor))
                return false;
            if (bandFloor == 0)
                bandFloor = s;
        } else if (s >= LevelOpenTwo) {
            if (top >= LevelOpenThree || (n >= selectionLimit && s < bandFloor))
                return false;
            if (bandFloor == 0)
                bandFloor = s;
        } else if (n >= selectionLimit) {
            return false;
        }
        if (scratch.listStamp[cell] == scratch.generation) {
            CandidateMove& entry = list[scratch.listSlot[cell]];
            entry.score = std::max(entry.score, s);
            return true;
        }
        ++n;
        list[n] = CandidateMove{};
        list[n].x = cell / BoardCells;
        list[n].y = cell % BoardCells;
        list[n].score = s;
        scratch.listStamp[cell] = scratch.generation;
        scratch.listSlot[cell] = static_cast<uint16_t>(n);
        return true;
    }
};

// The crossing bonuses, with the effect of comparing every pair in list order
// and changing the first of the pair at once. Only candidates of the same cell
// can earn a bonus from each other, so each candidate is compared with the
// candidates of its own cell alone, still in list order: those before it
// already carry their own bonuses and those after it not yet, exactly as in
// the pass over all pairs. Returns whether any score changed.
bool AddCrossingBonuses(Candidate* work, int32_t k) {
    for (int32_t i = 0; i < k; ++i) {
        const int32_t c = work[i].cell;
        scratch.nextOfCell[i] = NoCandidate;
        if (scratch.groupStamp[c] != scratch.generation) {
            scratch.groupStamp[c] = scratch.generation;
            scratch.firstOfCell[c] = static_cast<uint16_t>(i);
            scratch.directionsOfCell[c] = 0;
        } else {
            scratch.nextOfCell[scratch.lastOfCell[c]] = static_cast<uint16_t>(i);
        }
        scratch.directionsOfCell[c] =
            static_cast<uint8_t>(scratch.directionsOfCell[c] | (1 << work[i].direction));
        scratch.lastOfCell[c] = static_cast<uint16_t>(i);
    }
    bool raised = false;
    for (int32_t i = 0; i < k; ++i) {
        Candidate& a = work[i];
        // Candidates of one direction alone never earn a bonus.
        if (std::has_single_bit(scratch.directionsOfCell[a.cell]))
            continue;
        for (int32_t j = scratch.firstOfCell[a.cell]; j != NoCandidate; j = scratch.nextOfCell[j]) {
            const Candidate& b = work[j];
            if (b.direction == a.direction)
                continue;
            if (a.colour == b.colour) {
                if (a.score >= LevelOpenTwo && a.score <= LevelOpenThree &&
                    b.score >= LevelOpenTwo) {
                    a.score = LevelOpenThree;
                    a.combined = 1;
                } else if (a.score <= LevelOpenTwo && b.score >= LevelOne && a.combined == 0) {
                    a.score = static_cast<int16_t>(a.score + 10);
                    a.combined = 1;
                }
            } else if (a.combined == 0 && a.score >= LevelOpenTwo && b.score >= LevelOpenTwo) {
                a.score = static_cast<int16_t>(a.score + 5);
                a.combined = 1;
            }
            // Once combined, only the rise to 70 of a score from 50 to 69 is
            // left; a score outside that band is final.
            if (a.combined == 1) {
                raised = true;
                if (a.score < LevelOpenTwo || a.score >= LevelOpenThree)
                    break;
            }
        }
    }
    return raised;
}

// A stable sort by falling score, as candidate numbers into scratch.order:
// equal scores keep their collection order, which makes every search
// reproducible. Counting sort, since scores are small numbers.
void SortByScore(const Candidate* work, int32_t k, int32_t low, int32_t high) {
    for (int32_t v = low; v <= high; ++v)
        scratch.binStart[v] = 0;
    for (int32_t i = 0; i < k; ++i)
        ++scratch.binStart[work[i].score];
    int32_t at = 0;
    for (int32_t v = high; v >= low; --v) {
        const int32_t count = scratch.binStart[v];
        scratch.binStart[v] = at;
        at += count;
    }
    for (int32_t i = 0; i < k; ++i)
        scratch.order[scratch.binStart[work[i].score]++] = static_cast<uint16_t>(i);
}

// Depth below 6: the crossing bonuses and the sort. Only candidates scoring
// LevelOne or more take part, and since bonuses only raise scores, every one
// of them still stands before every lower candidate after the sort: those
// keep their collection order at the end of the list and are offered from
// the matches only if the selection gets that far. Returns the best
// candidate score of each side.
std::pair<int32_t, int32_t> SelectWithBonuses(const Position& position, Selection& selection) {
    Candidate* work = scratch.work.data();
    int32_t k = 0;
    ForEachCandidate(
        position, 0, BonusRanks, [&](int32_t cell, int32_t s, int32_t direction, int32_t colour) {
            work[k++] = Candidate{static_cast<uint16_t>(cell), static_cast<int16_t>(s),
                                  static_cast<uint8_t>(direction), static_cast<uint8_t>(colour), 0};
            return true;
        });
    const bool raised = AddCrossingBonuses(work, k);

    std::array<int32_t, 4> best{};
    int32_t low = ScoreBins;
    int32_t high = 0;
    for (int32_t i = 0; i < k; ++i) {
        const int32_t s = work[i].score;
        best[work[i].colour] = std::max(best[work[i].colour], s);
        low = std::min(low, s);
        high = std::max(high, s);
    }
    // A side without a ranked candidate has the best of its lower ones.
    for (const int32_t side : {CellOwn, CellOpponent})
        if (best[side] == 0)
            best[side] = BestYieldingScore(position, side);
    selection.top = std::max(best[CellOwn], best[CellOpponent]);

    bool going = true;
    if (raised) {
        SortByScore(work, k, low, high);
        for (int32_t i = 0; i < k && going; ++i)
            going = selection.Offer(work[scratch.order[i]].cell, work[scratch.order[i]].score);
    } else {
        // Collection order already falls by score: the sort would keep it.
        for (int32_t i = 0; i < k && going; ++i)
            going = selection.Offer(work[i].cell, work[i].score);
    }
    if (going)
        ForEachCandidate(
            position, BonusRanks, RankCount,
            [&](int32_t cell, int32_t s, int32_t, int32_t) { return selection.Offer(cell, s); });
    return {best[CellOwn], best[CellOpponent]};
}

Position scoreBoardPosition;
std::array<CandidateMove, MaxListMoves + 1> scoreBoardList;

} // namespace

int32_t AnalysePosition(const Position& position, CandidateMove* list, int32_t depth,
                        int32_t movedColour, int32_t turnTimeout) {
    NextGeneration();
    Selection selection{list};
    int32_t bestOwnScore = 0;
    int32_t bestOpponentScore = 0;
    if (depth < 6) {
        std::tie(bestOwnScore, bestOpponentScore) = SelectWithBonuses(position, selection);
    } else {
        // Without bonuses the collection order is final, and the best score of
        // each side is that of its highest yielding match: the selection can
        // stop as soon as its bands do.
        bestOwnScore = BestYieldingScore(position, CellOwn);
        bestOpponentScore = BestYieldingScore(position, CellOpponent);
        selection.top = std::max(bestOwnScore, bestOpponentScore);
        ForEachCandidate(position, 0, RankCount, [&](int32_t cell, int32_t s, int32_t, int32_t) {
            return selection.Offer(cell, s);
        });
    }
    list[0] = CandidateMove{};
    list[0].score = selection.n;
    return PositionValueOf(bestOwnScore, bestOpponentScore, position.tally[CellOwn],
                           position.tally[CellOpponent], movedColour, turnTimeout);
}

int32_t PositionValue(const Position& position, int32_t movedColour, int32_t turnTimeout) {
    return PositionValueOf(BestYieldingScore(position, CellOwn),
                           BestYieldingScore(position, CellOpponent), position.tally[CellOwn],
                           position.tally[CellOpponent], movedColour, turnTimeout);
}

int32_t PositionValueOf(int32_t bestOwnScore, int32_t bestOpponentScore, int32_t ownTally,
                        int32_t opponentTally, int32_t movedColour, int32_t turnTimeout) {
    // Tempo: with a long turn the side to move is worth a little more.
    if (turnTimeout > 6000) {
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

int32_t ScoreBoard(const Board& board, MoveList& moveList, int32_t depth, int32_t movedColour,
                   int32_t turnTimeout) {
    SetupPosition(scoreBoardPosition, board);
    const int32_t value =
        AnalysePosition(scoreBoardPosition, scoreBoardList.data(), depth, movedColour, turnTimeout);
    moveList.assign(scoreBoardList.begin(), scoreBoardList.begin() + scoreBoardList[0].score + 1);
    return value;
}
