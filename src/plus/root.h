// The root's decisions, taken before any search: the move list (less the
// moves an n-best search leaves out), a five, the one block of a four, the
// opening move and the table's reply to a lone stone (opening_book.h), a win
// by fours (root VCF) or by threes and fours (root VCT), and the other side's
// VCF, which keeps only the root moves that stop it.
// What is left for the iterative deepening is the engine's rootMoves.
#pragma once

#include <vector>

#include "plus/search.h"

namespace plus {

// A new search under `limits`: the budget started, the table aged, the
// killers and the progress forgotten.
void StartSearch(Engine& e, const SearchLimits& limits);

// True when the move is decided without a search, with its report in
// `report`; otherwise the root moves to search are in e.rootMoves, best
// first by ordering score.
bool DecideAtRoot(Engine& e, const SearchLimits& limits, SearchReport& report);

// The best move so far, where the protocol layer reads it; the listener
// hears of each change.
void ShowProgress(Engine& e, Square move);

// The report of a search that ends with `move`; a principal variation of
// the move alone when none is known.
SearchReport Finish(Engine& e, Square move, Value value, int depth, std::vector<Square> pv);
// The report of the search so far, as Finish makes it, without a clock
// reading: `timeMs` the thinking time.
SearchReport ProgressReport(const Engine& e, Square move, Value value, int depth,
                            std::vector<Square> pv, int64_t timeMs);

} // namespace plus
