// The evaluation: a score for each empty cell and side from its four line
// patterns and its class, summed over the board and kept up to date by the
// board as stones come and go; the position value is the side to move's sum
// against the other's, plus a tempo.
#pragma once

#include <cstdint>

#include "plus/pattern.h"
#include "plus/types.h"

namespace plus {

struct Board;

// A cell's class and worth side by side, so that an update reads one word.
struct CellWorth {
    int16_t score;
    uint8_t cls; // CellClass
    uint8_t unused;
};

// Each by [slot][four patterns]: a colour reads its slot (EvalSlot). Both
// colours read the first where their classes agree, so that they share the
// cache; renju's Black reads the second.
struct EvalTables {
    int16_t cellScore[2][Pattern4Count]; // what the cell is worth to its side
    CellWorth worth[2][Pattern4Count];   // the same with the class
    int16_t attack[2][Pattern4Count];    // move ordering: a stone of the side to move there
    int16_t defence[2][Pattern4Count];   // move ordering: the cell taken from the other side
    uint8_t slot[2] = {0, 0};
};

// Fills `t` from a rule's pattern tables.
void BuildEvalTables(EvalTables& t, const PatternTables& patterns);

// The value of the position for the side to move.
Value Evaluate(const Board& board);

} // namespace plus
