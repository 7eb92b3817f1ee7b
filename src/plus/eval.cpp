#include "plus/eval.h"

#include <algorithm>

#include "plus/board.h"

namespace plus {

namespace {

// clang-format off
// Worth of one line pattern to the cell's side, by Pattern.
constexpr int PatternWeight[PatternCount] = {
//  Dead B1 F1 B2 F2  B3  F3  B4  F4   F5
    0,   1, 3, 4, 12, 14, 40, 40, 150, 400};
// Extra worth of a crossing, by CellClass.
constexpr int ClassBonus[ClassCount] = {
//  None TwoTwo BlockThree Three DoubleThree Four FourThree FlexFour Five
    0,   10,    0,         0,    80,         0,   150,      200,     0};
// Move ordering: how urgent a cell is for the side to move to take for itself
// and to take from the other side, by CellClass; the line weights come on top.
constexpr int AttackBonus[ClassCount] = {
    0,   20,    0,         60,   400,        100, 1500,     4000,    10000};
constexpr int DefenceBonus[ClassCount] = {
    0,   10,    0,         30,   200,        50,  700,      2000,    8000};
// clang-format on

// Tempo: the side to move plays the next threat first.
constexpr int TempoValue = 20;
// The sums are in pattern-weight units; the position value is scaled down so
// that evaluations stay far below the proven values.
constexpr int ValueDivisor = 1;
constexpr int ValueLimit = ValueProven / 2;

int LineSum(Pattern4 p4) {
    int sum = 0;
    for (int d = 0; d < DirectionCount; ++d)
        sum += PatternWeight[PatternIn(p4, d)];
    return sum;
}

int16_t Clamp16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32000, 32000));
}

} // namespace

void BuildEvalTables(EvalTables& t, const PatternTables& patterns) {
    t.slot[White] = 0;
    t.slot[Black] = patterns.classSlot[Black];
    for (Color c : {White, Black}) {
        const int slot = t.slot[c];
        if (c == Black && slot == t.slot[White])
            break; // the colours share the first slot
        for (int i = 0; i < Pattern4Count; ++i) {
            const Pattern4 p4 = static_cast<Pattern4>(i);
            bool valid = true;
            for (int d = 0; d < DirectionCount; ++d)
                valid = valid && PatternIn(p4, d) < PatternCount;
            const CellClass cls = ClassOf(patterns, c, p4);
            // A cell the side may never play (renju's Black on two fours) is
            // worth nothing to it, and nothing to take from it.
            if (!valid || ForbiddenByLines(patterns, c, p4)) {
                t.cellScore[slot][i] = t.attack[slot][i] = t.defence[slot][i] = 0;
                t.worth[slot][i] = {0, cls, 0};
                continue;
            }
            const int lines = LineSum(p4);
            t.cellScore[slot][i] = Clamp16(lines + ClassBonus[cls]);
            t.attack[slot][i] = Clamp16(lines + AttackBonus[cls]);
            t.defence[slot][i] = Clamp16(lines + DefenceBonus[cls]);
            t.worth[slot][i] = {t.cellScore[slot][i], cls, 0};
        }
    }
}

Value Evaluate(const Board& board) {
    const Color us = board.toMove;
    const int raw = board.scoreSum[us] - board.scoreSum[Opponent(us)];
    return std::clamp(raw / ValueDivisor + TempoValue, -ValueLimit, ValueLimit);
}

} // namespace plus
