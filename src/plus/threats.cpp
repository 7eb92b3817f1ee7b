#include "plus/threats.h"

#include <algorithm>
#include <cstdlib>

#include "plus/eval.h"
#include "plus/movegen.h"
#include "plus/renju.h"

namespace plus {

namespace {

struct VcfSearch {
    Board& board;
    VcfTable& table;
    SearchBudget& budget;
    VcfResult& result;
    // Set when a node below gave up at the move limit: its "no win" holds
    // only within that limit.
    bool cut = false;
};

// The depth of a table entry whose "no win" holds at any depth: the subtree
// ended in blocks and defences alone, never at the move limit.
constexpr int8_t AnyDepth = 127;

VcfEntry& EntryOf(VcfTable& table, uint64_t key) {
    return table.entries[static_cast<size_t>(key & table.mask)];
}

// Whether `s` lies on one of the four lines through `from`, within a
// pattern window of it.
bool InLineNear(Square from, Square s) {
    if (from == NoSquare)
        return false;
    const int dx = SquareX(s) - SquareX(from);
    const int dy = SquareY(s) - SquareY(from);
    const int far = std::max(std::abs(dx), std::abs(dy));
    return far <= 4 && (dx == 0 || dy == 0 || dx == dy || dx == -dy);
}

// The attacker's fours in the order they are tried: the ones that also make
// a flex three first, then the ones in line with the attacker's last stone
// (a ladder goes on where it stands), then the rest.
int AttackerFours(const Board& b, Color c, Square* moves) {
    const Square last =
        b.moveCount >= 2 ? b.history[static_cast<size_t>(b.moveCount - 2)] : NoSquare;
    uint8_t rank[MaxMoves]; // 0 to 3, the order of the groups above
    int n = 0;
    for (const Square s : Candidates(b)) {
        const CellClass cls = ClassAt(b, c, s);
        if ((cls != ClassFourThree && cls != ClassFour) || !MayPlay(b, c, s))
            continue;
        // Insertion by rank, the board's order kept within one: the fours
        // are few.
        const auto r =
            static_cast<uint8_t>((cls == ClassFourThree ? 0 : 2) + (InLineNear(last, s) ? 0 : 1));
        int k = n++;
        for (; k > 0 && rank[k - 1] > r; --k) {
            moves[k] = moves[k - 1];
            rank[k] = rank[k - 1];
        }
        moves[k] = s;
        rank[k] = r;
    }
    return n;
}

// Whether the side to move has a four to play (or a flex four): the move
// limit, not the position, ends a search here.
bool HasFours(const Board& b, Color c) {
    return b.classCount[c][ClassFour] + b.classCount[c][ClassFourThree] +
               b.classCount[c][ClassFlexFour] >
           0;
}

// Plies to a win for the side to move within `fours` fours, 0 for none. The
// line from `ply` on is written when a win is found. A "none" reached at the
// limit sets `v.cut`.
int VcfNode(VcfSearch& v, int fours, int ply) {
    Board& b = v.board;
    const Color c = b.toMove;
    const Color o = Opponent(c);
    if (CountNode(v.budget))
        return 0;
    if (b.classCount[c][ClassFive] > 0) {
        FindFiveCells(b, c, &v.result.line[ply], 1);
        v.result.lineLength = ply + 1;
        return 1;
    }
    Square defenderFives[2];
    const int defenderFiveCount = FindFiveCells(b, o, defenderFives, 2);
    if (defenderFiveCount >= 2)
        return 0;
    if (defenderFiveCount == 0 && b.classCount[c][ClassFlexFour] > 0) {
        const Square flexFour = FirstPlayable(b, c, ClassFlexFour);
        if (flexFour != NoSquare) {
            v.result.line[ply] = flexFour;
            v.result.lineLength = ply + 1;
            return 3;
        }
    }
    if (fours <= 1 || ply + 4 > MaxVcfLine) {
        if (HasFours(b, c))
            v.cut = true;
        return 0;
    }

    VcfEntry& entry = EntryOf(v.table, b.hash);
    if (entry.key == b.hash) {
        if (entry.result == 0 && entry.depth >= fours) {
            if (entry.depth != AnyDepth)
                v.cut = true;
            return 0;
        }
        if (entry.result != 0 && entry.result <= 2 * fours - 1) {
            // A known win: its first four starts the line, the rest is not kept.
            v.result.line[ply] = entry.move;
            v.result.lineLength = ply + 1;
            return entry.result;
        }
    }

    Square moves[MaxMoves];
    int count = 0;
    if (defenderFiveCount == 1) {
        // The defender's four must be blocked, and the block must be a four.
        const CellClass cls = ClassAt(b, c, defenderFives[0]);
        if ((cls == ClassFour || cls == ClassFourThree) && MayPlay(b, c, defenderFives[0]))
            moves[count++] = defenderFives[0];
    } else {
        count = AttackerFours(b, c, moves);
    }

    const bool outerCut = v.cut;
    v.cut = false;
    int found = 0;
    Square winning = NoSquare;
    for (int i = 0; i < count && found == 0; ++i) {
        const Square m = moves[i];
        MakeMove(b, m);
        Square block[2];
        const int blocks = FiveCellsThrough(b, c, m, block, 2);
        if (blocks == 1 && b.classCount[o][ClassFive] == 0 && !MayPlay(b, o, block[0])) {
            // Renju: the block is Black's forbidden point, so the five comes.
            found = 3;
            v.result.line[ply] = m;
            v.result.lineLength = ply + 1;
        } else if (blocks == 1 && b.classCount[o][ClassFive] == 0) {
            MakeMove(b, block[0]);
            const int below = VcfNode(v, fours - 1, ply + 2);
            UndoMove(b);
            if (below > 0) {
                found = below + 2;
                v.result.line[ply] = m;
                v.result.line[ply + 1] = block[0];
            }
        }
        UndoMove(b);
        if (found > 0)
            winning = m;
        if (v.budget.aborted) {
            v.cut = true;
            return found;
        }
    }
    const bool nodeCut = v.cut && found == 0;
    v.cut = outerCut || nodeCut;
    entry.key = b.hash;
    entry.result = static_cast<int16_t>(found);
    entry.depth = nodeCut ? static_cast<int8_t>(std::min(fours, AnyDepth - 1)) : AnyDepth;
    entry.move = winning;
    return found;
}

// VCT: the attacker plays fours and threes, the defender every answer to
// them (the blocks of a four; against a flex-four threat the defences and
// its own fours, as the search's move sets have them). Entries share the VCF
// table under their own keys.
constexpr uint64_t VctAttackerSalt = 0x5A1E7C3D9B2F4E61ull;
constexpr uint64_t VctDefenderSalt = 0x3C9D2B7E1F5A8C47ull;

int VctDefender(VcfSearch& v, int moves, int ply);

// Plies to a win for the attacker, the side to move, within `moves` moves of
// its own; 0 for none.
int VctAttacker(VcfSearch& v, int moves, int ply) {
    Board& b = v.board;
    const Color c = b.toMove;
    const Color o = Opponent(c);
    if (CountNode(v.budget))
        return 0;
    // A win at once names its move at the root too (the root's VCF, which
    // finds these first, may have had its move left out).
    if (b.classCount[c][ClassFive] > 0) {
        if (ply == 0)
            FindFiveCells(b, c, &v.result.line[0], 1);
        return 1;
    }
    const int defenderFives = b.classCount[o][ClassFive];
    if (defenderFives >= 2)
        return 0;
    if (defenderFives == 0 && HasPlayableFlexFour(b, c)) {
        if (ply == 0)
            v.result.line[0] = FirstPlayable(b, c, ClassFlexFour);
        return 3;
    }
    if (moves <= 0)
        return 0;
    const uint64_t key = b.hash ^ VctAttackerSalt;
    VcfEntry& entry = EntryOf(v.table, key);
    if (entry.key == key && entry.result == 0 && entry.depth >= moves)
        return 0;
    if (entry.key == key && entry.result != 0 && entry.result <= 2 * moves + 1) {
        if (ply == 0)
            v.result.line[0] = entry.move;
        return entry.result;
    }

    ScoredMove candidates[MaxMoves];
    int count = 0;
    if (defenderFives == 1) {
        // The defender's four is blocked first; the threat may still stand.
        // (Renju: Black cannot block on a forbidden point.)
        FindFiveCells(b, o, &candidates[0].move, 1);
        candidates[0].score = 0;
        count = MayPlay(b, c, candidates[0].move) ? 1 : 0;
    } else {
        // Against a flex-four threat of the defender only fours are quick enough.
        const CellClass least = HasPlayableFlexFour(b, o) ? ClassFour : ClassThree;
        for (const Square s : Candidates(b)) {
            if (ClassAt(b, c, s) >= least && MayPlay(b, c, s))
                candidates[count++] = {s, MoveScore(b, s)};
        }
        std::sort(candidates, candidates + count, [](const ScoredMove& x, const ScoredMove& y) {
            return x.score > y.score || (x.score == y.score && x.move < y.move);
        });
    }

    int found = 0;
    Square winning = NoSquare;
    for (int i = 0; i < count && found == 0; ++i) {
        MakeMove(b, candidates[i].move);
        const int below = VctDefender(v, moves - 1, ply + 1);
        UndoMove(b);
        if (below > 0) {
            found = below + 1;
            winning = candidates[i].move;
        }
        if (v.budget.aborted)
            return found;
    }
    if (ply == 0 && found > 0)
        v.result.line[0] = winning;
    entry = {
        key, static_cast<int16_t>(found), static_cast<int8_t>(std::min(moves, 127)), 0, winning, 0};
    return found;
}

// Plies to the attacker's win with the defender to move: every answer must
// lose; 0 when one holds or the attacker threatens nothing.
int VctDefender(VcfSearch& v, int moves, int ply) {
    Board& b = v.board;
    const Color d = b.toMove;
    const Color a = Opponent(d);
    if (CountNode(v.budget))
        return 0;
    if (b.classCount[d][ClassFive] > 0)
        return 0;
    if (b.classCount[a][ClassFive] >= 2)
        return 2;
    if (b.classCount[a][ClassFive] == 0 && !HasPlayableFlexFour(b, a))
        return 0;
    const uint64_t key = b.hash ^ VctDefenderSalt;
    VcfEntry& entry = EntryOf(v.table, key);
    if (entry.key == key && entry.result == 0 && entry.depth >= moves)
        return 0;
    if (entry.key == key && entry.result != 0 && entry.result <= 2 * moves + 2)
        return entry.result;

    ScoredMove answers[MaxMoves];
    const int count = GenerateMoves(b, answers);
    // Renju: Black's every answer is forbidden; the five comes next, or the
    // flex four and then the five.
    int longest = count > 0 ? 0 : b.classCount[a][ClassFive] > 0 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        MakeMove(b, answers[i].move);
        const int below = VctAttacker(v, moves, ply + 1);
        UndoMove(b);
        if (v.budget.aborted)
            return 0;
        if (below == 0) {
            longest = 0;
            break;
        }
        longest = std::max(longest, below + 1);
    }
    entry = {
        key, static_cast<int16_t>(longest), static_cast<int8_t>(std::min(moves, 127)), 0, NoSquare,
        0};
    return longest;
}

} // namespace

void ResetVcfTable(VcfTable& table) {
    table.entries.assign(VcfTableEntries, VcfEntry{});
    table.mask = VcfTableEntries - 1;
}

int FiveCellsThrough(const Board& board, Color c, Square s, Square* cells, int limit) {
    int found = 0;
    for (int d = 0; d < DirectionCount; ++d) {
        for (int sign : {-1, 1}) {
            for (int k = 1; k <= 4; ++k) {
                const Square t = static_cast<Square>(s + sign * k * DirectionStep[d]);
                const uint8_t code = board.cell[static_cast<size_t>(t)];
                if (code == CellWall)
                    break;
                if (code == CellEmpty && ClassAt(board, c, t) == ClassFive) {
                    if (found < limit)
                        cells[found] = t;
                    ++found;
                }
            }
        }
    }
    return found;
}

VcfResult SearchVcf(Board& board, VcfTable& table, SearchBudget& budget, int fours, bool shortest) {
    VcfResult result;
    if (table.entries.empty())
        ResetVcfTable(table);
    VcfSearch v{board, table, budget, result};
    // The whole depth first: most positions hold no win, and its "none" is
    // the answer. A win found is then made the shortest one, one more four
    // at a time, done once no line ended at the limit.
    result.plies = VcfNode(v, fours, 0);
    if (shortest && result.plies > 0 && !budget.aborted) {
        const VcfResult any = result;
        result.plies = 0;
        for (int f = 2; 2 * f - 1 < any.plies && result.plies == 0 && !budget.aborted; ++f) {
            v.cut = false;
            result.plies = VcfNode(v, f, 0);
            if (!v.cut)
                break;
        }
        if (result.plies == 0)
            result = any; // none shorter, or no time left to find it
    }
    if (result.plies == 0)
        result.lineLength = 0;
    return result;
}

} // namespace plus

namespace plus {

VcfResult SearchVct(Board& board, VcfTable& table, SearchBudget& budget, int moves) {
    VcfResult result;
    if (table.entries.empty())
        ResetVcfTable(table);
    VcfSearch v{board, table, budget, result};
    result.plies = VctAttacker(v, moves, 0);
    result.lineLength = result.plies > 0 ? 1 : 0;
    return result;
}

} // namespace plus
