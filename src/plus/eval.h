// The evaluation: a score for each empty cell and side from its four line
// patterns taken together, summed over the board and kept up to date by the
// board as stones come and go; the position value is the side to move's sum
// against the other's, plus a tempo. A cell weighs differently for the side
// to move, which plays there next, than for the side that waits, so each
// cell has two worths and the board keeps two sums a side.
#pragma once

#include <cstdint>

#include "plus/pattern.h"
#include "plus/types.h"

namespace plus {

struct Board;

// The unordered combination of a cell's four line patterns: the multiset of
// four out of PatternCount, C(PatternCount + 3, 4) of them. The class of a
// cell depends on that multiset alone, so the worths are indexed by it.
constexpr int PatternComboCount =
    (PatternCount + 3) * (PatternCount + 2) * (PatternCount + 1) * PatternCount / 24;
static_assert(PatternComboCount == 715);

// The combination's index, 0 (four dead lines) to PatternComboCount - 1 (four
// fives); for four valid patterns only.
int PatternCombo(Pattern4 p4);

// The index of each board sum: the worth to a side when it is to move and
// when it waits for the other side's move.
enum SumKind : uint8_t { SumToMove, SumWaiting, SumKinds };

// A cell's worths and class in one word, so that an update reads one load a
// pattern and adds a side's worths in one addition: each worth plus
// WorthBias in a field of WorthFieldBits bits, the class in the top byte.
// The words of a move's cells after, less those before, add up to each
// field's change exactly (the biases cancel and the fields never carry into
// one another), for as many cells as MaxWorthTerms.
using CellWorth = uint64_t;
constexpr int WorthFieldBits = 24;
constexpr int WorthBias = 1 << 15;
constexpr int WorthClassShift = 56;
constexpr uint64_t WorthFieldMask = (uint64_t{1} << WorthFieldBits) - 1;
// The most words a change may take: its total per field, at most this many
// times the widest difference of two worths, must stay below half the field.
constexpr int MaxWorthTerms = ((1 << (WorthFieldBits - 1)) - 1) / (2 * WorthBias - 1);

constexpr CellWorth MakeCellWorth(int toMove, int waiting, CellClass cls) {
    return static_cast<uint64_t>(toMove + WorthBias) |
           static_cast<uint64_t>(waiting + WorthBias) << WorthFieldBits |
           static_cast<uint64_t>(cls) << WorthClassShift;
}
constexpr int WorthScore(CellWorth w, SumKind kind) {
    return static_cast<int>((w >> (WorthFieldBits * kind)) & WorthFieldMask) - WorthBias;
}
constexpr CellClass WorthClass(CellWorth w) {
    return static_cast<CellClass>(w >> WorthClassShift);
}

// The change of each sum in a total of worth words (see CellWorth).
struct WorthChange {
    int32_t score[SumKinds];
};
constexpr WorthChange WorthChangeOf(uint64_t total) {
    WorthChange change{};
    for (int k = 0; k < SumKinds; ++k) {
        // The field's low bits as a signed number; what it borrowed or
        // carried is taken out before the next field is read.
        const uint64_t field = total & WorthFieldMask;
        const int64_t value = static_cast<int64_t>(field ^ (uint64_t{1} << (WorthFieldBits - 1))) -
                              (int64_t{1} << (WorthFieldBits - 1));
        change.score[k] = static_cast<int32_t>(value);
        total = (total - static_cast<uint64_t>(value)) >> WorthFieldBits;
    }
    return change;
}

// A side's worths of every combination, with its tempo (what being to move
// is worth to it): what the evaluation is made of, fitted from games
// (tools/tune_eval.cpp) or set by hand.
struct EvalWeights {
    int16_t cell[SumKinds][PatternComboCount];
    int tempo;
};

// The hand-set worths under a rule's pattern tables: a weight per line
// pattern summed over the four lines and a bonus per class, the same for
// both kinds, and a tempo of 20. The tuner's starting point and prior.
EvalWeights HandSetWeights(const PatternTables& patterns, Color c);

// The weights the evaluation uses for a side under the pattern tables'
// knowledge: the ones fitted for that rule (eval_weights_*.inc).
EvalWeights CurrentWeights(const PatternTables& patterns, Color c);

// Each by [slot][four patterns]: a colour reads its slot (slot[colour]). Both
// colours read the first where their classes agree, so that they share the
// cache; renju's Black reads the second.
struct EvalTables {
    CellWorth worth[2][Pattern4Count];
    // The same words by combination, and each four patterns' combination
    // (PatternCombo; 0 for four that are not patterns, never on a board):
    // what the board's updates read, two small tables that stay in the
    // cache where the words by four patterns would not.
    uint16_t combo[Pattern4Count];
    CellWorth comboWorth[2][PatternComboCount];
    int16_t attack[2][Pattern4Count];  // move ordering: a stone of the side to move there
    int16_t defence[2][Pattern4Count]; // move ordering: the cell taken from the other side
    uint8_t slot[2] = {0, 0};
    int tempo[2] = {20, 20}; // by the side to move
};

// What the cell is worth to its side as `kind`.
inline int CellScore(const EvalTables& t, Color c, Pattern4 p4, SumKind kind) {
    return WorthScore(t.worth[t.slot[c]][p4], kind);
}

// Fills `t` from a rule's pattern tables, with the weights CurrentWeights
// chooses for their knowledge.
void BuildEvalTables(EvalTables& t, const PatternTables& patterns);

// The value of the position for the side to move.
Value Evaluate(const Board& board);

} // namespace plus
