#include "plus/movegen.h"

#include <algorithm>
#include <cstdint>

#include "plus/eval.h"
#include "plus/renju.h"

namespace plus {

int32_t MoveScore(const Board& board, Square s) {
    const Color c = board.toMove;
    const Color o = Opponent(c);
    const EvalTables& t = board.tables->eval;
    return t.attack[t.slot[c]][board.pattern[c][static_cast<size_t>(s)]] +
           t.defence[t.slot[o]][board.pattern[o][static_cast<size_t>(s)]];
}

bool IsQuietMove(const Board& board, Square s) {
    const Color c = board.toMove;
    return ClassAt(board, c, s) < ClassThree && ClassAt(board, Opponent(c), s) < ClassThree;
}

Square CentreSquare(const Board& board) {
    return MakeSquare(board.size / 2, board.size / 2);
}

int GenerateMoves(const Board& board, ScoredMove* moves, MoveSet* set) {
    const Color c = board.toMove;
    const Color o = Opponent(c);
    MoveSet chosen = MoveSet::All;
    if (board.classCount[c][ClassFive] > 0)
        chosen = MoveSet::Win;
    else if (board.classCount[o][ClassFive] > 0)
        chosen = MoveSet::Block;
    else if (HasPlayableFlexFour(board, o)) // renju: not where Black may not play it
        chosen = MoveSet::Defend;
    if (set != nullptr)
        *set = chosen;

    int n = 0;
    if (board.moveCount == 0) {
        const Square centre = CentreSquare(board);
        moves[n++] = {centre, 0};
        return n;
    }
    // Renju: Black never plays a forbidden point.
    const bool forbiddenPoints = c == Black && ForbiddenPointsApply(board);
    const EvalTables& eval = board.tables->eval;
    const PatternTables& patterns = board.tables->pattern;
    const int16_t* attack = eval.attack[eval.slot[c]];
    const int16_t* defence = eval.defence[eval.slot[o]];
    const CellClass* ours = patterns.cellClass[patterns.classSlot[c]];
    const CellClass* theirs = patterns.cellClass[patterns.classSlot[o]];
    // The other side's cells as its lines alone make them: in renju a cell
    // where Black would make two fours is no threat of Black's, but White's
    // stone there still shuts Black's lines.
    const CellClass* theirLines = patterns.cellClass[LineClassSlot];
    // One walk of the candidates per set, each with its own test.
    const auto collect = [&](auto take) {
        ForEachCandidate(board, [&](Square s) {
            const Pattern4 mine = board.pattern[c][static_cast<size_t>(s)];
            const Pattern4 other = board.pattern[o][static_cast<size_t>(s)];
            if (take(mine, other))
                moves[n++] = {s, attack[mine] + defence[other]};
        });
    };
    switch (chosen) {
        case MoveSet::Win:
            collect([&](Pattern4 mine, Pattern4) { return ours[mine] == ClassFive; });
            break;
        case MoveSet::Block:
            collect([&](Pattern4, Pattern4 other) { return theirs[other] == ClassFive; });
            break;
        case MoveSet::Defend:
            // A defence against a flex four stands where the other side
            // would make at least a four, whether it may play there or not;
            // an own four gains a tempo.
            collect([&](Pattern4 mine, Pattern4 other) {
                return theirLines[other] >= ClassFour || ours[mine] >= ClassFour;
            });
            break;
        case MoveSet::All: collect([](Pattern4, Pattern4) { return true; }); break;
    }
    if (forbiddenPoints) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!IsForbidden(board, moves[i].move))
                moves[kept++] = moves[i];
        n = kept;
    }
    return n;
}

void SortMoves(ScoredMove* moves, int count, int best) {
    // Insertion sort while the list is short; longer lists sort keys that
    // hold the score, best first, and then the place in the list, so that
    // the order is the insertion sort's exactly.
    constexpr int ShortList = 24;
    if (count <= ShortList) {
        for (int i = 1; i < count; ++i) {
            const ScoredMove m = moves[i];
            int j = i;
            for (; j > 0 && moves[j - 1].score < m.score; --j)
                moves[j] = moves[j - 1];
            moves[j] = m;
        }
        return;
    }
    uint64_t keys[MaxMoves];
    ScoredMove unsorted[MaxMoves];
    for (int i = 0; i < count; ++i) {
        const uint64_t worse = static_cast<uint64_t>(int64_t{INT32_MAX} - moves[i].score);
        keys[i] = worse << 16 | static_cast<uint64_t>(i);
        unsorted[i] = moves[i];
    }
    if (best < count)
        std::partial_sort(keys, keys + std::max(best, 0), keys + count);
    else
        std::sort(keys, keys + count);
    for (int i = 0; i < count; ++i)
        moves[i] = unsorted[keys[i] & 0xFFFF];
}

} // namespace plus
