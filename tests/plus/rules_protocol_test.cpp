// The rules through the protocol: YXSHOWFORBID's line for a GUI, the
// engine's colour in renju from the stone counts of a BOARD block, owner 3
// lines that place nothing, and the rule-blind testing aid.
#include <gtest/gtest.h>

#include "plus/renju.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

// Stone lines "x,y,owner" of a BOARD or YXBOARD block.
std::string Stones(std::initializer_list<std::tuple<int, int, int>> stones) {
    std::string text;
    for (const auto& [x, y, owner] : stones)
        text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(owner) + "\r\n";
    return text;
}

// Black's double three at 7,7 (row 5,7 6,7, column 7,5 7,6), and one at
// 12,11 in the second case.
TEST(PlusRulesProtocol, ShowForbidListsBlacksPoints) {
    const std::string doubleThree =
        Stones({{5, 7, 1}, {6, 7, 1}, {7, 5, 1}, {7, 6, 1}, {0, 0, 2}, {14, 0, 2}, {0, 14, 2}});
    const struct {
        const char* name;
        std::string input;
        const char* answer;
    } cases[] = {
        {"one double three", "INFO rule 4\r\nYXBOARD\r\n" + doubleThree + "DONE\r\n",
         "FORBID 0707"},
        // Two points, in row order, two digits a coordinate.
        {"two points",
         "INFO rule 4\r\nYXBOARD\r\n" + doubleThree +
             Stones({{10, 11, 1}, {11, 11, 1}, {12, 9, 1}, {12, 10, 1}, {14, 14, 2}}) + "DONE\r\n",
         "FORBID 07071211"},
        // The same stones with the engine White: they are still Black's.
        {"the engine White",
         "INFO rule 4\r\nYXBOARD\r\n" +
             Stones(
                 {{5, 7, 2}, {6, 7, 2}, {7, 5, 2}, {7, 6, 2}, {0, 0, 1}, {14, 0, 1}, {0, 14, 1}}) +
             "DONE\r\n",
         "FORBID 0707"},
        // Owner 3 is a mark: 7,7 holds no stone and stays forbidden.
        {"a mark on the point", "INFO rule 4\r\nYXBOARD\r\n" + doubleThree + "7,7,3\r\nDONE\r\n",
         "FORBID 0707"},
        {"no point", "INFO rule 4\r\nYXBOARD\r\n7,7,1\r\nDONE\r\n", "FORBID"},
        {"standard has none", "INFO rule 1\r\nYXBOARD\r\n" + doubleThree + "DONE\r\n", "FORBID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines =
            Lines(Converse("START 15\r\n" + c.input + "YXSHOWFORBID\r\n"));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "OK");
        EXPECT_EQ(lines[1], c.answer);
    }
}

// 6,4 is a double four for the owner of the X stones: it wins at once for
// White, and is forbidden for Black. The counts of the block make the
// engine Black (as many stones) or White (fewer).
TEST(PlusRulesProtocol, RenjuColourFromTheCounts) {
    const std::string fours = Stones(
        {{3, 4, 1}, {4, 4, 1}, {5, 4, 1}, {6, 5, 1}, {6, 6, 1}, {6, 7, 1}, {2, 4, 2}, {6, 8, 2}});
    const std::string farOpponent = Stones({{0, 14, 2}, {14, 14, 2}, {14, 0, 2}, {10, 12, 2}});
    const struct {
        const char* name;
        std::string stones;
        bool doubleFourPlayed;
    } cases[] = {
        {"the engine Black", fours + farOpponent, false},
        {"the engine White", fours + farOpponent + Stones({{12, 2, 2}}), true},
        // Marks count for nobody: still as many stones, still Black.
        {"marks beside", fours + farOpponent + "9,9,3\r\n10,10,3\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = Lines(Converse(
            "START 15\r\nINFO rule 4\r\nINFO max_node 5000\r\nBOARD\r\n" + c.stones + "DONE\r\n"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back() == "6,4", c.doubleFourPlayed) << lines.back();
        EXPECT_EQ(session.engineColor, c.doubleFourPlayed ? White : Black);
        EXPECT_TRUE(IsEmpty(engine.board, MakeSquare(9, 9)));
    }
}

TEST(PlusRulesProtocol, RuleBlindKeepsFreestyleTables) {
    const struct {
        const char* info;
        Rule rule;
        Rule knowledge;
    } cases[] = {
        {"INFO rule 1\r\n", Rule::Standard, Rule::Standard},
        {"INFO zelvora_rule_blind 1\r\nINFO rule 1\r\n", Rule::Standard, Rule::Freestyle},
        {"INFO rule 4\r\nINFO zelvora_rule_blind 1\r\n", Rule::Renju, Rule::Freestyle},
        {"INFO zelvora_rule_blind 1\r\nINFO rule 8\r\nINFO zelvora_rule_blind 0\r\n", Rule::Caro,
         Rule::Caro},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        Converse(std::string("START 15\r\n") + c.info);
        ASSERT_NE(engine.board.tables, nullptr);
        EXPECT_EQ(engine.board.tables, &TablesFor(c.rule, c.knowledge));
        EXPECT_EQ(engine.board.tables->pattern.rule, c.rule);
        EXPECT_EQ(engine.board.tables->pattern.knowledge, c.knowledge);
        EXPECT_EQ(engine.board.half, engine.board.tables->pattern.half);
    }
}

} // namespace
} // namespace plus
