// Renju's forbidden points: the moves Black may not play. With Black's stone
// on the cell, an overline (six or more in a row), two fours or two threes
// make the move forbidden, unless it makes exactly five, which never is.
// Only lines through the move count, and the move must be one of each line's
// stones:
// - a four: four stones that one more stone makes exactly five; a straight
//   four (.XXXX.) is one four with two such cells, X.XXX.X holds two fours;
// - a three: a line that one more stone makes a straight four, where that
//   stone is itself no forbidden point. The definition recurses, each level
//   with one more stone on the board.
// The judgement reads the stones alone, never the pattern tables, so it
// holds whatever knowledge the tables were built from; a look at Black's
// line patterns only passes over the cells that cannot be forbidden.
#pragma once

#include <cstdint>

#include "plus/board.h"
#include "plus/pattern.h"
#include "plus/types.h"

namespace plus {

enum class Forbidden : uint8_t { None, Overline, DoubleFour, DoubleThree };

// A three's straight-four cell is judged this many levels deep; below, only
// overlines and fours are (each level fills one more cell of a line, and
// real positions never come near).
constexpr int MaxThreeDepth = 8;

// Whether the board's rule has forbidden points: renju, for Black.
inline bool ForbiddenPointsApply(const Board& board) {
    return board.tables->pattern.rule == Rule::Renju;
}

// Builds the table of renju's line shapes, if not yet built (the first
// judgement does it otherwise); renju's tables (rules.h) call it.
void PrepareRenjuTables();

// Why Black may not play on the empty cell `s`; None when Black may.
Forbidden ForbiddenReason(const Board& board, Square s);

// Whether Black's move on the empty cell `s` is forbidden; quick where
// Black's line patterns show no two threats, no flex four and no overline
// (read under renju's, standard's or freestyle's tables).
bool IsForbidden(const Board& board, Square s);

// Whether `c` may play on the empty cell `s` under the game's rule.
inline bool MayPlay(const Board& board, Color c, Square s) {
    return c != Black || !ForbiddenPointsApply(board) || !IsForbidden(board, s);
}

// The first cell (in row order) of class `cls` for `c` that `c` may play;
// NoSquare when there is none.
Square FirstPlayable(const Board& board, Color c, CellClass cls);

// Whether `c` has a flex four it may play: the win two moves on, unless the
// other side makes five first.
inline bool HasPlayableFlexFour(const Board& board, Color c) {
    if (board.classCount[c][ClassFlexFour] == 0)
        return false;
    return c != Black || !ForbiddenPointsApply(board) ||
           FirstPlayable(board, c, ClassFlexFour) != NoSquare;
}

// Black's forbidden points, in row order; returns their number.
int ForbiddenPoints(const Board& board, Square* points);

} // namespace plus
