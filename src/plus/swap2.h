// The swap2 opening decisions, made from Plus's own search at a small node
// budget. The first player lays three stones (Black, White, Black); the
// second then takes Black (SWAP), takes White and plays the fourth stone, or
// lays two more stones and leaves the choice of colour to the first player,
// who then takes Black (SWAP) or takes White and plays the sixth stone.
#pragma once

#include <cstdint>
#include <vector>

#include "plus/search.h"
#include "plus/types.h"

namespace plus {

// A position within this many evaluation units of even, for the side to
// move, counts as balanced: about an open two and a tempo, well below an
// open three (40 for its line, more for a crossing). The openings laid come
// out within it (tests/plus/protocol_swap2_test.cpp checks 7, 15 and 20).
constexpr Value Swap2BalancedMargin = 60;
// Nodes of one judging search: enough for the first few plies and a short
// VCF, little enough that the decision with the most searches (two stones
// to lay) stays near a second.
constexpr uint64_t Swap2JudgeNodes = 6000;
// Cells within this distance of the stones (Chebyshev) are the candidates for
// a balancing stone.
constexpr int Swap2CandidateReach = 2;

struct Swap2Answer {
    bool swap = false;          // "SWAP": take Black, the other side moves next
    std::vector<Square> stones; // else the stones laid, in order
};

// The answer for the stones on the board so far, in the order of play
// (0, 3 or 5 of them, on distinct cells of a board of `size`). Leaves the
// engine's board holding the stones and the answer's stones, the next
// side to move to move. Within `budgetMs` (0: no time limit, the node
// budget alone): once it is spent, no further candidate is judged and the
// best one so far is laid.
Swap2Answer DecideSwap2(Engine& engine, int size, const std::vector<Square>& stones,
                        int64_t budgetMs = 0);

} // namespace plus
