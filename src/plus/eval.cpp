#include "plus/eval.h"

#include <algorithm>

#include "plus/board.h"

namespace plus {

namespace {

// The fitted worths, made by the tuner (each file names its command and
// data): a rule's, or renju's for each colour.
#include "plus/eval_weights_caro.inc"
#include "plus/eval_weights_freestyle.inc"
#include "plus/eval_weights_renju.inc"
#include "plus/eval_weights_standard.inc"

// clang-format off
// The hand-set worth of one line pattern to the cell's side, by Pattern.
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
constexpr int HandSetTempo = 20;
// The sums are in pattern-weight units; evaluations stay far below the
// proven values.
constexpr int ValueLimit = ValueProven / 2;

// Binomial coefficients C(n, k) for the combination index.
constexpr int Choose(int n, int k) {
    if (k < 0 || n < k)
        return 0;
    int r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

int LineSum(Pattern4 p4) {
    int sum = 0;
    for (int d = 0; d < DirectionCount; ++d)
        sum += PatternWeight[PatternIn(p4, d)];
    return sum;
}

int16_t Clamp16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32000, 32000));
}

bool ValidPattern4(Pattern4 p4) {
    for (int d = 0; d < DirectionCount; ++d)
        if (PatternIn(p4, d) >= PatternCount)
            return false;
    return true;
}

// A cell the side may never play (renju's Black on two fours) is worth
// nothing to it, and nothing to take from it.
bool Playable(const PatternTables& patterns, Color c, Pattern4 p4) {
    return ValidPattern4(p4) && !ForbiddenByLines(patterns, c, p4);
}

// Calls `visit` once for each combination with a Pattern4 that stands for
// it: the four patterns in ascending order, one nibble each.
template <typename Visit> void ForEachCombo(Visit visit) {
    for (int a = 0; a < PatternCount; ++a)
        for (int b = a; b < PatternCount; ++b)
            for (int c = b; c < PatternCount; ++c)
                for (int d = c; d < PatternCount; ++d) {
                    const auto p4 = static_cast<Pattern4>(a | b << 4 | c << 8 | d << 12);
                    visit(PatternCombo(p4), p4);
                }
}

} // namespace

int PatternCombo(Pattern4 p4) {
    int p[DirectionCount];
    for (int d = 0; d < DirectionCount; ++d)
        p[d] = PatternIn(p4, d);
    std::sort(p, p + DirectionCount);
    // The combinatorial number system over multisets: p[0] <= ... <= p[3].
    return Choose(p[3] + 3, 4) + Choose(p[2] + 2, 3) + Choose(p[1] + 1, 2) + p[0];
}

EvalWeights HandSetWeights(const PatternTables& patterns, Color c) {
    EvalWeights w{};
    ForEachCombo([&](int combo, Pattern4 p4) {
        const int16_t score = Playable(patterns, c, p4)
                                  ? Clamp16(LineSum(p4) + ClassBonus[ClassOf(patterns, c, p4)])
                                  : int16_t{0};
        w.cell[SumToMove][combo] = w.cell[SumWaiting][combo] = score;
    });
    w.tempo = HandSetTempo;
    return w;
}

EvalWeights CurrentWeights(const PatternTables& patterns, Color c) {
    switch (patterns.knowledge) {
        case Rule::Freestyle: return FreestyleWeights;
        case Rule::Standard: return StandardWeights;
        case Rule::Caro: return CaroWeights;
        case Rule::Renju: return c == Black ? RenjuBlackWeights : RenjuWhiteWeights;
    }
    return HandSetWeights(patterns, c);
}

void BuildEvalTables(EvalTables& t, const PatternTables& patterns) {
    for (int i = 0; i < Pattern4Count; ++i) {
        const Pattern4 p4 = static_cast<Pattern4>(i);
        t.combo[i] = static_cast<uint16_t>(ValidPattern4(p4) ? PatternCombo(p4) : 0);
    }
    t.slot[White] = 0;
    t.slot[Black] = patterns.classSlot[Black];
    for (Color c : {White, Black}) {
        const int slot = t.slot[c];
        const EvalWeights weights = CurrentWeights(patterns, c);
        t.tempo[c] = weights.tempo;
        if (c == Black && slot == t.slot[White])
            break; // the colours share the first slot
        for (int i = 0; i < Pattern4Count; ++i) {
            const Pattern4 p4 = static_cast<Pattern4>(i);
            const CellClass cls = ClassOf(patterns, c, p4);
            if (!Playable(patterns, c, p4)) {
                t.worth[slot][i] = MakeCellWorth(0, 0, cls);
                t.attack[slot][i] = t.defence[slot][i] = 0;
            } else {
                const int combo = t.combo[i];
                t.worth[slot][i] = MakeCellWorth(weights.cell[SumToMove][combo],
                                                 weights.cell[SumWaiting][combo], cls);
                const int lines = LineSum(p4);
                t.attack[slot][i] = Clamp16(lines + AttackBonus[cls]);
                t.defence[slot][i] = Clamp16(lines + DefenceBonus[cls]);
            }
            // Whether the side may play there and its class depend on the
            // combination alone, so each of its four patterns gives the same.
            if (ValidPattern4(p4))
                t.comboWorth[slot][t.combo[i]] = t.worth[slot][i];
        }
    }
}

Value Evaluate(const Board& board) {
    const Color us = board.toMove;
    const int raw = board.scoreSum[us][SumToMove] - board.scoreSum[Opponent(us)][SumWaiting];
    return std::clamp(raw + board.tables->eval.tempo[us], -ValueLimit, ValueLimit);
}

} // namespace plus
