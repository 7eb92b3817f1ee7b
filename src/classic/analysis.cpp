#include "classic/analysis.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "classic/position.h"

namespace classic {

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

void ClearScratch(AnalysisScratch& scratch) {
    static_assert(std::is_trivially_copyable_v<AnalysisScratch>);
    std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
}

namespace {

void NextGeneration(AnalysisScratch& scratch) {
    if (++scratch.generation == 0) {
        for (CellGroup& group : scratch.groups)
            group.stamp = 0;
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
// `beginRank` hears of each rank before its candidates are visited.
template <typename Visit, typename BeginRank = void (*)(int32_t)>
bool ForEachCandidate(
    const Position& position, int32_t first, int32_t end, Visit&& visit,
    BeginRank&& beginRank = [](int32_t) {}) {
    for (int32_t rank = first; rank < end; ++rank) {
        beginRank(rank);
        const int32_t s = TemplateScores[rank];
        const auto& words = position.matches[rank];
        for (uint32_t used = position.wordsInUse[rank]; used != 0; used &= used - 1) {
            const int32_t i = std::countr_zero(used);
            for (uint64_t bits = words[i]; bits != 0; bits &= bits - 1) {
                const int32_t w = i * 64 + std::countr_zero(bits);
                const RowSummary& row = derived.rowSummary[position.windows[w].row];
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
    AnalysisScratch& scratch;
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

// Files candidate i under its cell.
void JoinGroup(AnalysisScratch& scratch, int32_t i, int32_t cell, int32_t direction) {
    CellGroup& group = scratch.groups[cell];
    if (group.stamp != scratch.generation) {
        group.stamp = scratch.generation;
        group.count = 0;
        group.directions = 0;
        scratch.groupCells[scratch.groupCellCount++] = static_cast<uint16_t>(cell);
    }
    group.members[group.count++] = static_cast<uint16_t>(i);
    group.directions = static_cast<uint8_t>(group.directions | (1 << direction));
}

// One comparison of the crossing bonuses: candidate a (score `a`, flag
// `combined`) meets candidate b of the same cell and another direction.
inline void CrossingRule(int32_t& a, bool& combined, int32_t b, bool sameColour) {
    if (sameColour) {
        if (a >= LevelOpenTwo && a <= LevelOpenThree && b >= LevelOpenTwo) {
            a = LevelOpenThree;
            combined = true;
        } else if (a <= LevelOpenTwo && b >= LevelOne && !combined) {
            a += 10;
            combined = true;
        }
    } else if (!combined && a >= LevelOpenTwo && b >= LevelOpenTwo) {
        a += 5;
        combined = true;
    }
}

// Writes a bonus into candidate i of the working list.
inline void Raise(AnalysisScratch& scratch, Candidate* work, int32_t i, int32_t score) {
    Candidate& c = work[i];
    c.score = static_cast<int16_t>(score);
    c.raised = 1;
    scratch.raisedBits[i >> 6] |= uint64_t{1} << (i & 63);
    scratch.bestRaised[c.colour] = std::max(scratch.bestRaised[c.colour], score);
}

// The crossing bonuses, with the effect of comparing every pair of the list
// in order and changing the first of the pair at once. Only candidates of
// the same cell can earn a bonus from each other, so the pairs are taken
// cell by cell, each cell's candidates still in list order: a candidate
// meets those before it with their bonuses and those after it without,
// exactly as in the pass over all pairs. Cells whose candidates share one
// direction are passed over. Notes the candidates whose score changed.
void AddCrossingBonuses(AnalysisScratch& scratch, Candidate* work) {
    scratch.bestRaised.fill(0);
    for (int32_t g = 0; g < scratch.groupCellCount; ++g) {
        const int32_t cell = scratch.groupCells[g];
        const CellGroup& group = scratch.groups[cell];
        const uint32_t directions = group.directions;
        if ((directions & (directions - 1)) == 0)
            continue;
        const int32_t m = group.count;
        const auto& members = group.members;
        if (m == 2) {
            // Two candidates of different directions: each meets the other
            // once, the second one the first with its bonus.
            const Candidate& p = work[members[0]];
            const Candidate& q = work[members[1]];
            const bool sameColour = p.colour == q.colour;
            int32_t first = p.score;
            int32_t second = q.score;
            bool combined = false;
            CrossingRule(first, combined, second, sameColour);
            combined = false;
            CrossingRule(second, combined, first, sameColour);
            if (first != p.score)
                Raise(scratch, work, members[0], first);
            if (second != q.score)
                Raise(scratch, work, members[1], second);
            continue;
        }
        // Member masks, bit i for the cell's i-th candidate: by colour, by
        // direction, and those whose score is now 50 or more (earlier members
        // with their bonuses, later ones without).
        int32_t score[MaxWindowsPerCell];
        int32_t colour[MaxWindowsPerCell];
        int32_t direction[MaxWindowsPerCell];
        std::array<uint32_t, 4> ofColour{};
        std::array<uint32_t, 5> ofDirection{};
        uint32_t atLeastOpenTwo = 0;
        for (int32_t i = 0; i < m; ++i) {
            const Candidate& c = work[members[i]];
            score[i] = c.score;
            colour[i] = c.colour;
            direction[i] = c.direction;
            ofColour[c.colour] |= 1u << i;
            ofDirection[c.direction] |= 1u << i;
            if (c.score >= LevelOpenTwo)
                atLeastOpenTwo |= 1u << i;
        }
        for (int32_t i = 0; i < m; ++i) {
            const uint32_t crossing = ~ofDirection[direction[i]];
            const uint32_t same = ofColour[colour[i]] & crossing;
            const uint32_t other = ofColour[CellOwn + CellOpponent - colour[i]] & crossing;
            int32_t a = score[i];
            bool combined = false;
            uint32_t ahead = ~0u; // the members not compared yet
            for (;;) {
                // Every member that could change a now; the comparisons with
                // the others would change nothing and are skipped.
                uint32_t able = 0;
                if (a >= LevelOpenTwo && a <= LevelOpenThree)
                    able |= same & atLeastOpenTwo;
                if (!combined && a <= LevelOpenTwo)
                    able |= same;
                if (!combined && a >= LevelOpenTwo)
                    able |= other & atLeastOpenTwo;
                able &= ahead;
                if (able == 0)
                    break;
                const int32_t j = std::countr_zero(able);
                ahead = j + 1 < 32 ? ~0u << (j + 1) : 0;
                CrossingRule(a, combined, score[j], colour[j] == colour[i]);
            }
            if (a >= LevelOpenTwo)
                atLeastOpenTwo |= 1u << i;
            if (a != score[i]) {
                score[i] = a;
                Raise(scratch, work, members[i], a);
            }
        }
    }
}

// The raised candidates by falling score, equal scores in list order: a
// counting sort over the scores present.
void SortRaised(AnalysisScratch& scratch, const Candidate* work, int32_t k) {
    std::array<uint64_t, ScoreBins / 64> present{};
    int32_t count = 0;
    for (int32_t word = 0; word <= (k - 1) >> 6; ++word) {
        for (uint64_t bits = scratch.raisedBits[word]; bits != 0; bits &= bits - 1) {
            const int32_t i = word * 64 + std::countr_zero(bits);
            const int32_t s = work[i].score;
            present[s >> 6] |= uint64_t{1} << (s & 63);
            ++scratch.binCount[s];
            scratch.inListOrder[count++] = static_cast<uint16_t>(i);
        }
        scratch.raisedBits[word] = 0;
    }
    int32_t at = 0;
    for (int32_t word = ScoreBins / 64 - 1; word >= 0; --word) {
        for (uint64_t bits = present[word]; bits != 0;) {
            const int32_t top = 63 - std::countl_zero(bits);
            bits &= ~(uint64_t{1} << top);
            const int32_t s = word * 64 + top;
            const int32_t n = scratch.binCount[s];
            scratch.binCount[s] = at;
            at += n;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t c = scratch.inListOrder[i];
        scratch.raised[scratch.binCount[work[c].score]++] = c;
    }
    // Leave the bins empty for the next call.
    for (int32_t i = 0; i < count; ++i)
        scratch.binCount[work[scratch.inListOrder[i]].score] = 0;
    scratch.raisedCount = count;
}

// Depth below 6: the crossing bonuses and the sort. Only candidates scoring
// LevelOne or more take part, and since bonuses only raise scores, every one
// of them still stands before every lower candidate after the sort: those
// keep their collection order at the end of the list and are offered from
// the matches only if the selection gets that far. Returns the best
// candidate score of each side.
//
// The sort is stable (equal scores keep their collection order, which makes
// every search reproducible), and is never carried out in full: the
// candidates a bonus left alone are still in falling order, rank by rank, and
// a raised candidate comes from a lower rank than any unraised one of its new
// score, so it follows them. The selection is fed by merging the few raised
// candidates, sorted, into the ranks, and stops the merge when it stops.
std::pair<int32_t, int32_t> SelectWithBonuses(const Position& position, Selection& selection) {
    AnalysisScratch& scratch = selection.scratch;
    Candidate* work = scratch.work.data();
    int32_t k = 0;
    scratch.groupCellCount = 0;
    ForEachCandidate(
        position, 0, BonusRanks,
        [&](int32_t cell, int32_t s, int32_t direction, int32_t colour) {
            work[k] = Candidate{static_cast<uint16_t>(cell), static_cast<int16_t>(s),
                                static_cast<uint8_t>(direction), static_cast<uint8_t>(colour), 0};
            JoinGroup(scratch, k++, cell, direction);
            return true;
        },
        [&](int32_t rank) { scratch.rankBegin[rank] = k; });
    scratch.rankBegin[BonusRanks] = k;
    AddCrossingBonuses(scratch, work);
    SortRaised(scratch, work, k);

    // Every candidate scores at least its template score, so a side's best is
    // its highest template score or its best raised score.
    const int32_t bestOwn =
        std::max(BestYieldingScore(position, CellOwn), scratch.bestRaised[CellOwn]);
    const int32_t bestOpponent =
        std::max(BestYieldingScore(position, CellOpponent), scratch.bestRaised[CellOpponent]);
    selection.top = std::max(bestOwn, bestOpponent);

    bool going = true;
    int32_t next = 0; // the next raised candidate to offer
    const auto offerRaised = [&](auto&& pick) {
        while (going && next < scratch.raisedCount && pick(work[scratch.raised[next]].score)) {
            const Candidate& c = work[scratch.raised[next++]];
            going = selection.Offer(c.cell, c.score);
        }
    };
    for (int32_t rank = 0; rank < BonusRanks && going; ++rank) {
        const int32_t t = TemplateScores[rank];
        offerRaised([t](int32_t s) { return s > t; });
        for (int32_t i = scratch.rankBegin[rank]; i < scratch.rankBegin[rank + 1] && going; ++i)
            if (work[i].raised == 0)
                going = selection.Offer(work[i].cell, work[i].score);
        offerRaised([t](int32_t s) { return s == t; });
    }
    offerRaised([](int32_t) { return true; });
    if (going)
        ForEachCandidate(
            position, BonusRanks, RankCount,
            [&](int32_t cell, int32_t s, int32_t, int32_t) { return selection.Offer(cell, s); });
    return {bestOwn, bestOpponent};
}

} // namespace

int32_t AnalysePosition(const Position& position, AnalysisScratch& scratch, CandidateMove* list,
                        int32_t depth, int32_t movedColour, int32_t turnTimeout) {
    NextGeneration(scratch);
    Selection selection{scratch, list};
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

} // namespace classic
