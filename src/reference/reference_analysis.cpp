#include "reference/reference_analysis.h"

#include <algorithm>
#include <vector>

namespace classic::reference {

namespace {

// The crossing bonuses: a cell that two formations list from different
// directions is worth more than either alone. Each comparison changes only the
// first candidate of the pair, and at once, so later comparisons see the raised
// score and the flag. Only candidates scoring 30 or more take part; the list
// falls by score, so both runs stop at the first one below.
void AddCrossingBonuses(std::vector<CandidateMove>& work) {
    const size_t k = work.size();
    for (size_t i = 0; i < k && work[i].score >= LevelOne; ++i) {
        CandidateMove& a = work[i];
        for (size_t j = 0; j < k && work[j].score >= LevelOne; ++j) {
            const CandidateMove& b = work[j];
            if (a.x != b.x || a.y != b.y || a.direction == b.direction)
                continue;
            if (a.colour == b.colour) {
                if (a.score >= LevelOpenTwo && a.score <= LevelOpenThree &&
                    b.score >= LevelOpenTwo) {
                    a.score = LevelOpenThree;
                    a.combined = 1;
                } else if (a.score <= LevelOpenTwo && b.score >= LevelOne && a.combined == 0) {
                    a.score += 10;
                    a.combined = 1;
                }
            } else if (a.combined == 0 && a.score >= LevelOpenTwo && b.score >= LevelOpenTwo) {
                a.score += 5;
                a.combined = 1;
            }
        }
    }
}

void Take(MoveList& moveList, int32_t& n, const CandidateMove& c) {
    for (int32_t i = 1; i <= n; ++i) {
        if (moveList[i].x == c.x && moveList[i].y == c.y) {
            moveList[i].score = std::max(moveList[i].score, c.score);
            return;
        }
    }
    CandidateMove entry;
    entry.x = c.x;
    entry.y = c.y;
    entry.score = c.score;
    moveList.push_back(entry);
    ++n;
}

// Chooses the short list for the search by score bands. A stop ends the
// selection at once; since the working list falls by score, nothing after a
// stop could be taken anyway by the same band.
void SelectMoves(const std::vector<CandidateMove>& work, MoveList& moveList) {
    constexpr int32_t selectionLimit = 5;
    moveList.assign(1, CandidateMove{});
    int32_t n = 0;
    int32_t bandFloor = 0;
    const int32_t top = work.empty() ? 0 : work.front().score;
    for (const CandidateMove& c : work) {
        const int32_t s = c.score;
        if (s >= LevelFour) {
            // every four is taken
        } else if (s >= LevelOpenThree) {
            if (top >= LevelFour)
                break;
        } else if (s >= LevelClosedThree) {
            if ((top >= LevelOpenThree && n >= selectionLimit + 2) ||
                (n >= selectionLimit && s < bandFloor))
                break;
            if (bandFloor == 0)
                bandFloor = s;
        } else if (s >= LevelOpenTwo) {
            if (top >= LevelOpenThree || (n >= selectionLimit && s < bandFloor))
                break;
            if (bandFloor == 0)
                bandFloor = s;
        } else if (n >= selectionLimit) {
            break;
        }
        Take(moveList, n, c);
    }
    moveList[0].score = n;
}

} // namespace

int32_t ScoreBoard(const Board& board, MoveList& moveList, int32_t depth, int32_t movedColour,
                   int32_t turnTimeout) {
    ScoreBuckets buckets;
    ScanLines(board, buckets);

    // Collect a candidate for every listed space of every match, from the
    // highest score down and in scan order within a score.
    int32_t ownTally = 0;
    int32_t opponentTally = 0;
    std::vector<CandidateMove> work;
    for (const int32_t s : TemplateScores) {
        const ScoreBucket& bucket = buckets[s];
        for (int32_t slot = 1; slot <= bucket.count; ++slot) {
            const PatternMatch& match = bucket.entries[slot];
            const PatternTemplate& row = TemplateTable[match.templateRow];
            if (row.colour == CellOwn)
                ownTally += s;
            else
                opponentTally += s;
            const int32_t dx = DirectionStep[match.direction][0];
            const int32_t dy = DirectionStep[match.direction][1];
            for (int32_t j = 1; j <= row.spaceCount; ++j) {
                const int32_t o = row.spacePositions[j];
                CandidateMove c;
                c.x = match.x + o * dx;
                c.y = match.y + o * dy;
                // Off the playing area only before the ring is laid.
                if (!InPlayingArea(c.x, c.y))
                    continue;
                c.score = s;
                c.direction = match.direction;
                c.colour = row.colour;
                work.push_back(c);
            }
        }
    }

    if (depth < 6) {
        AddCrossingBonuses(work);
        // Stable, so that candidates of equal score keep their collection order
        // and every search is reproducible.
        std::stable_sort(
            work.begin(), work.end(),
            [](const CandidateMove& a, const CandidateMove& b) { return a.score > b.score; });
    }

    int32_t bestOwnScore = 0;
    int32_t bestOpponentScore = 0;
    bool ownFound = false;
    bool opponentFound = false;
    for (const CandidateMove& c : work) {
        if (c.colour == CellOwn && !ownFound) {
            bestOwnScore = c.score;
            ownFound = true;
        } else if (c.colour == CellOpponent && !opponentFound) {
            bestOpponentScore = c.score;
            opponentFound = true;
        }
        if (ownFound && opponentFound)
            break;
    }

    // Tempo: with a long turn the side to move is worth a little more.
    if (turnTimeout > 6000) {
        if (movedColour == CellOpponent)
            bestOwnScore += 20;
        else
            bestOpponentScore += 20;
    }

    SelectMoves(work, moveList);

    const int32_t e = bestOwnScore;
    const int32_t o = bestOpponentScore;
    if (e > o)
        return 4 * e - o;
    if (e < o)
        return e - 4 * o;
    return ownTally - opponentTally;
}

} // namespace classic::reference
