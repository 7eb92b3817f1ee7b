// A rule's tables as one object: the line tables, the cell classes and the
// evaluation tables for one rule and one knowledge setting. A board is
// built with the tables it reads (Board::tables), so boards under two rules
// can live side by side. The tables of each rule are built once, on first
// use, and kept for the process.
#pragma once

#include "plus/eval.h"
#include "plus/pattern.h"
#include "plus/types.h"

namespace plus {

struct RuleTables {
    PatternTables pattern;
    EvalTables eval;
};

// The tables for the game's `rule` with line tables of the rule `knowledge`
// (freestyle's for a rule-blind engine, a testing aid), built at the first
// call and the same object at every later one. Renju's line shapes for the
// forbidden points are built with renju's tables.
const RuleTables& TablesFor(Rule rule, Rule knowledge);
inline const RuleTables& TablesFor(Rule rule) {
    return TablesFor(rule, rule);
}

// The class of a cell and side under the tables.
inline CellClass ClassOf(const RuleTables& t, Color c, Pattern4 p4) {
    return ClassOf(t.pattern, c, p4);
}

} // namespace plus
