// The house's table of rule cases (tests/rules/rule_cases.txt, whose header
// describes it), which the match tool's and the page's tests read too:
// through the line tables each case's move is a five cell exactly when it
// wins, and under renju Black's forbidden points carry their reason. Then a
// caro six on a board, which the engine plays and blocks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plus/renju.h"
#include "plus/rules.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

struct RuleCase {
    int rule = 0; // the INFO rule number
    Color colour = Black;
    std::string result;
    std::string name;
    std::vector<std::string> rows;
};

std::vector<RuleCase> ReadRuleCases() {
    std::ifstream in(ZELVORA_RULE_CASES);
    EXPECT_TRUE(in.good()) << ZELVORA_RULE_CASES;
    std::vector<RuleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) == 0 && !cases.empty()) {
            cases.back().rows.push_back(line.substr(line.find_first_not_of(' ')));
        } else if (!line.empty() && line[0] != '#') {
            std::istringstream words(line);
            RuleCase c;
            std::string colour;
            words >> c.rule >> colour >> c.result >> std::ws;
            std::getline(words, c.name);
            c.colour = colour == "white" ? White : Black;
            cases.push_back(c);
        }
    }
    return cases;
}

Rule RuleOfNumber(int number) {
    switch (number) {
        case 1: return Rule::Standard;
        case 4: return Rule::Renju;
        case 8: return Rule::Caro;
        default: return Rule::Freestyle;
    }
}

const char* ForbiddenName(Forbidden why) {
    switch (why) {
        case Forbidden::None: return "none";
        case Forbidden::Overline: return "overline";
        case Forbidden::DoubleFour: return "double-four";
        case Forbidden::DoubleThree: return "double-three";
    }
    return "?";
}

TEST(PlusRuleCases, EachMoveAsTheTableSays) {
    FreshStart();
    const std::vector<RuleCase> cases = ReadRuleCases();
    ASSERT_GE(cases.size(), 40u);
    for (const RuleCase& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " " +
                     (c.colour == Black ? "black: " : "white: ") + c.name);
        const Rule rule = RuleOfNumber(c.rule);
        Board board;
        ResetBoard(board, 15, TablesFor(rule));
        Square move = NoSquare;
        for (size_t y = 0; y < c.rows.size(); ++y) {
            for (size_t x = 0; x < c.rows[y].size(); ++x) {
                const Square s = MakeSquare(static_cast<int>(x), static_cast<int>(y));
                const char ch = c.rows[y][x];
                if (ch == 'x' || ch == 'o')
                    PutStone(board, s, ch == 'x' ? Black : White);
                else if (ch == '*')
                    move = s;
            }
        }
        ASSERT_NE(move, NoSquare);
        SetToMove(board, c.colour);
        EXPECT_EQ(ClassAt(board, c.colour, move) == ClassFive, c.result == "win");
        const bool judged = rule == Rule::Renju && c.colour == Black;
        const Forbidden why = judged ? ForbiddenReason(board, move) : Forbidden::None;
        const bool forbidden = c.result != "win" && c.result != "none";
        EXPECT_STREQ(ForbiddenName(why), forbidden ? c.result.c_str() : "none");
        // The quick look over Black's line patterns lets every forbidden point through.
        if (judged) {
            EXPECT_EQ(IsForbidden(board, move), forbidden);
        }
    }
}

// Caro on 15 x 15: X holds 3,7 4,7 5,7 6,7 8,7 and O 2,7, so 7,7 makes six,
// a win that no stone can shut. The engine as X plays it, as O blocks it.
TEST(PlusRuleCases, CaroSixIsPlayedAndBlocked) {
    const std::string sixStones[] = {"3,7", "4,7", "5,7", "6,7", "8,7"};
    const std::string otherStones[] = {"2,7", "0,14", "14,14", "14,0", "10,12"};
    for (const char* engineSide : {"X", "O"}) {
        SCOPED_TRACE(std::string("the engine plays ") + engineSide);
        const bool engineX = engineSide[0] == 'X';
        std::string block = "START 15\r\nINFO rule 8\r\nINFO max_node 20000\r\nBOARD\r\n";
        for (const std::string& s : sixStones)
            block += s + (engineX ? ",1\r\n" : ",2\r\n");
        for (const std::string& s : otherStones)
            block += s + (engineX ? ",2\r\n" : ",1\r\n");
        const std::vector<std::string> lines = Lines(Converse(block + "DONE\r\n"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "7,7");
    }
}

} // namespace
} // namespace plus
