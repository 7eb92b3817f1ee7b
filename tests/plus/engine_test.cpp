// The engine facade: two engines under two rules side by side in one
// process, each reading its own rule's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "plus/engine.h"
#include "plus/renju.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

// Black's double three at 7,8 (two stones in the column above it, two in
// the row to its left), White's stones far away.
const std::vector<Stone> DoubleThreeStones = {
    {MakeSquare(7, 5), Black},  {MakeSquare(7, 6), Black},   {MakeSquare(5, 8), Black},
    {MakeSquare(6, 8), Black},  {MakeSquare(0, 0), White},   {MakeSquare(14, 0), White},
    {MakeSquare(0, 14), White}, {MakeSquare(14, 14), White},
};

std::unique_ptr<Brain> BrainUnder(Rule rule) {
    auto brain = std::make_unique<Brain>();
    ResetBrain(*brain);
    SetHashSize(*brain, 1024);
    SetRule(*brain, rule, false);
    NewGame(*brain, 15);
    SetPosition(*brain, DoubleThreeStones, Black);
    return brain;
}

std::vector<Square> ForbiddenOf(const Brain& brain) {
    Square points[MaxMoves];
    const int n = BrainForbiddenPoints(brain, points);
    return std::vector<Square>(points, points + n);
}

TEST(PlusEngine, TwoRulesSideBySide) {
    FreshStart();
    const std::unique_ptr<Brain> renju = BrainUnder(Rule::Renju);
    const std::unique_ptr<Brain> freestyle = BrainUnder(Rule::Freestyle);
    const Square doubleThree = MakeSquare(7, 8);
    const std::vector<Square> points = ForbiddenOf(*renju);
    EXPECT_NE(std::find(points.begin(), points.end(), doubleThree), points.end());
    EXPECT_TRUE(ForbiddenOf(*freestyle).empty());
    // The same cell is a double three for Black under freestyle's classes
    // and no threat under renju's.
    EXPECT_EQ(ClassAt(freestyle->engine.board, Black, doubleThree), ClassDoubleThree);
    EXPECT_EQ(ClassAt(renju->engine.board, Black, doubleThree), ClassThree);

    // A search under freestyle plays the double three and leaves the renju
    // engine as it was.
    SearchLimits limits;
    limits.maxDepth = 2;
    limits.plan.timed = false;
    const ThinkResult played = ThinkMove(*freestyle, limits, nullptr);
    EXPECT_FALSE(played.ended);
    EXPECT_EQ(freestyle->engine.board.moveCount, static_cast<int>(DoubleThreeStones.size()) + 1);
    EXPECT_EQ(ForbiddenOf(*renju), points);
    EXPECT_EQ(renju->engine.board.tables, &TablesFor(Rule::Renju));

    // A rule switch keeps the stones and reads the new rule's kept tables.
    SetRule(*renju, Rule::Freestyle, false);
    EXPECT_TRUE(ForbiddenOf(*renju).empty());
    EXPECT_EQ(renju->engine.board.tables, freestyle->engine.board.tables);
    SetRule(*renju, Rule::Renju, false);
    EXPECT_EQ(ForbiddenOf(*renju), points);
    EXPECT_EQ(renju->engine.board.moveCount, static_cast<int>(DoubleThreeStones.size()));
}

} // namespace
} // namespace plus
