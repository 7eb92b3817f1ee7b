// Line patterns: what a stone on an empty cell makes along one line, for
// each side, looked up from a table indexed by the line key of the cells
// around it; and the class of a cell from its four line patterns. The tables
// are built from a line classifier that takes the rule, so the rule is data
// here and nowhere else; a rule's tables are one object (rules.h).
#pragma once

#include <cstdint>
#include <vector>

#include "plus/types.h"

namespace plus {

// What a stone on the cell makes in one line, weakest first. F = flex (open),
// B = blocked. A five is a win; a four has one cell left to a five and a
// flex four two; a three is one move from a four (a flex three from a flex
// four), and so on down. The order is load-bearing: each level is two above
// the one a move below it.
enum Pattern : uint8_t {
    PatDead, // no five through the cell can ever be made in this line
    PatB1,
    PatF1,
    PatB2,
    PatF2,
    PatB3,
    PatF3,
    PatB4,
    PatF4,
    PatF5,
    PatternCount
};

// The four line patterns of a cell for one side, a nibble per direction.
using Pattern4 = uint16_t;
constexpr int Pattern4Count = 1 << 16;

constexpr Pattern PatternIn(Pattern4 p4, int direction) {
    return static_cast<Pattern>((p4 >> (4 * direction)) & 0xF);
}

// What a stone on the cell makes over all four lines, strongest last.
enum CellClass : uint8_t {
    ClassNone,
    ClassTwoTwo,      // two flex twos: a double three next
    ClassBlockThree,  // a blocked three: a four next
    ClassThree,       // a flex three
    ClassDoubleThree, // two flex threes
    ClassFour,        // a four
    ClassFourThree,   // a four and a flex three
    ClassFlexFour,    // a flex four, or two fours: wins unless the other side has a four
    ClassFive,
    ClassCount
};

// What a side's line must be to win, under a rule: the knowledge each
// colour's line table is built from.
enum class FiveRule : uint8_t {
    FiveOrMore,       // freestyle, and White in renju: an overline wins too
    ExactFive,        // standard, and Black in renju: six or more in a row is nothing
    FiveOrMoreUnshut, // caro: five or more, but exactly five shut at both ends by the
                      // other side's stones is nothing (the edge shuts nothing)
};
FiveRule FiveRuleOf(Rule rule, Color c);

// Half the length of the line window: cells that far on each side of a cell
// decide its pattern. Four suffice when any five wins; an exact five, and
// caro's five that the other side may shut, also need the cell beyond each
// end.
int RuleHalfWindow(Rule rule);

struct PatternTables {
    // The game's rule: renju's forbidden points follow it.
    Rule rule = Rule::Freestyle;
    // The rule the line tables were built for: the game's rule, or freestyle
    // for a rule-blind engine (a testing aid, INFO zelvora_rule_blind).
    Rule knowledge = Rule::Freestyle;
    int half = 4;
    // [colour][neighbour key]: the 2*half cells around the cell, two bits
    // each, nearest the low end first, the cell itself left out.
    std::vector<uint8_t> line[2];
    // Both sides at once: Black's pattern in the low nibble, White's above.
    std::vector<uint8_t> lineBoth;
    // [slot][four patterns]: the class of a cell for the side whose slot it
    // is (ClassSlot): both sides read the first, renju's Black its own
    // (ClassifyRenjuBlackCell) in the second.
    CellClass cellClass[2][Pattern4Count];
    uint8_t classSlot[2] = {0, 0};
};

// The slot of the classes the lines alone make (ClassifyCell), whether the
// side may play there or not: White's, and every side's outside renju.
constexpr int LineClassSlot = 0;

// Fills `t` for the game's `rule` with line tables of the rule `knowledge`.
void BuildPatternTables(PatternTables& t, Rule rule, Rule knowledge);

inline Pattern LinePattern(const PatternTables& t, Color c, uint32_t neighbourKey) {
    return static_cast<Pattern>(t.line[c][neighbourKey]);
}
inline CellClass ClassOf(const PatternTables& t, Color c, Pattern4 p4) {
    return t.cellClass[t.classSlot[c]][p4];
}

// The class of a cell from its four patterns, as the table holds it.
CellClass ClassifyCell(const Pattern (&patterns)[DirectionCount]);

// The class for Black under renju's line tables, where a move of two fours
// is forbidden and so no threat at all (ClassNone); two threes are at most a
// three and a four with two threes at most a four, as the full judgement
// decides when the move comes (renju.h); the rest as ClassifyCell.
CellClass ClassifyRenjuBlackCell(const Pattern (&patterns)[DirectionCount]);

// Whether Black's four patterns alone make its move forbidden: renju's line
// knowledge, two fours and no five.
bool ForbiddenByLines(const PatternTables& t, Color c, Pattern4 p4);

} // namespace plus
