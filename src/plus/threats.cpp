#include "plus/threats.h"

#include <algorithm>

namespace plus {

namespace {

struct VcfSearch {
    Board& board;
    VcfTable& table;
    SearchBudget& budget;
    VcfResult& result;
};

VcfEntry& EntryOf(VcfTable& table, uint64_t key) {
    return table.entries[static_cast<size_t>(key & table.mask)];
}

// The attacker's fours, the ones that also make a flex three first.
int AttackerFours(const Board& b, Color c, Square* moves) {
    int n = 0;
    Square later[MaxMoves];
    int laterCount = 0;
    for (int i = 0; i < b.squareCount; ++i) {
        const Square s = b.squares[static_cast<size_t>(i)];
        if (b.near[static_cast<size_t>(s)] == 0 || !IsEmpty(b, s))
            continue;
        const CellClass cls = ClassAt(b, c, s);
        if (cls == ClassFourThree)
            moves[n++] = s;
        else if (cls == ClassFour)
            later[laterCount++] = s;
    }
    for (int i = 0; i < laterCount; ++i)
        moves[n++] = later[i];
    return n;
}

// Plies to a win for the side to move within `fours` fours, 0 for none. The
// line from `ply` on is written when a win is found.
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
        for (int i = 0; i < b.squareCount; ++i) {
            const Square s = b.squares[static_cast<size_t>(i)];
            if (IsEmpty(b, s) && ClassAt(b, c, s) == ClassFlexFour) {
                v.result.line[ply] = s;
                break;
            }
        }
        v.result.lineLength = ply + 1;
        return 3;
    }
    if (fours <= 1 || ply + 4 > MaxVcfLine)
        return 0;

    VcfEntry& entry = EntryOf(v.table, b.hash);
    if (entry.key == b.hash) {
        if (entry.result == 0 && entry.depth >= fours)
            return 0;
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
        if (cls == ClassFour || cls == ClassFourThree)
            moves[count++] = defenderFives[0];
    } else {
        count = AttackerFours(b, c, moves);
    }

    int found = 0;
    Square winning = NoSquare;
    for (int i = 0; i < count && found == 0; ++i) {
        const Square m = moves[i];
        MakeMove(b, m);
        Square block[2];
        const int blocks = FiveCellsThrough(b, c, m, block, 2);
        if (blocks == 1 && b.classCount[o][ClassFive] == 0) {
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
        if (v.budget.aborted)
            return found;
    }
    if (!v.budget.aborted) {
        entry.key = b.hash;
        entry.result = static_cast<int16_t>(found);
        entry.depth = static_cast<int8_t>(std::min(fours, 127));
        entry.move = winning;
    }
    return found;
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
    // One more four at a time, so that the shortest win is the one found.
    for (int f = shortest ? 2 : fours; f <= fours && result.plies == 0 && !budget.aborted; ++f)
        result.plies = VcfNode(v, f, 0);
    if (result.plies == 0)
        result.lineLength = 0;
    return result;
}

} // namespace plus
