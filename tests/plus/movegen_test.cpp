// The move sort: best first, and moves of equal score in the order they
// came, on lists of every length up to a full board; sorted only as far as a
// capped list needs, the same first moves and none lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "plus/movegen.h"

namespace plus {
namespace {

TEST(PlusMoveSort, BestFirstAndTiesInTheirOrder) {
    const struct {
        int count;
        int32_t spread;      // scores drawn from -spread..spread: small ones tie often
        int best = MaxMoves; // the moves that must come in order
    } cases[] = {{0, 5},          {1, 5},      {2, 0},     {23, 3},     {24, 3},      {25, 3},
                 {26, 0},         {60, 2},     {90, 40},   {150, 7},    {400, 1},     {400, 30000},
                 {MaxMoves, 0},   {20, 3, 9},  {25, 3, 9}, {60, 2, 12}, {90, 40, 20}, {400, 1, 30},
                 {400, 30000, 0}, {60, 2, 59}, {60, 2, 61}};
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " spread " + std::to_string(c.spread) +
                     " best " + std::to_string(c.best));
        std::vector<ScoredMove> moves;
        std::uniform_int_distribution<int32_t> score(-c.spread, c.spread);
        for (int i = 0; i < c.count; ++i)
            moves.push_back({static_cast<Square>(i + 1), score(random)});
        std::vector<ScoredMove> expected = moves;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
        SortMoves(moves.data(), c.count, c.best);
        for (int i = 0; i < std::min(c.count, c.best); ++i) {
            ASSERT_EQ(moves[static_cast<size_t>(i)].move, expected[static_cast<size_t>(i)].move)
                << "at " << i;
            ASSERT_EQ(moves[static_cast<size_t>(i)].score, expected[static_cast<size_t>(i)].score);
        }
        const auto byMove = [](const ScoredMove& a, const ScoredMove& b) {
            return a.move < b.move;
        };
        std::sort(moves.begin(), moves.end(), byMove);
        std::sort(expected.begin(), expected.end(), byMove);
        for (size_t i = 0; i < moves.size(); ++i) {
            ASSERT_EQ(moves[i].move, expected[i].move) << "a move lost or doubled";
            ASSERT_EQ(moves[i].score, expected[i].score);
        }
    }
}

} // namespace
} // namespace plus
