// The line classifier through the tables the engine looks patterns up in:
// lines drawn as text under each rule, and the cell classes made of four
// line patterns.
#include <gtest/gtest.h>

#include "plus_fixtures.h"

namespace plus {
namespace {

struct LineCase {
    const char* line; // '*' the cell, 'X' the side's stones, 'O' the other side's, '|' the edge
    Pattern expected;
};

std::string PatternName(Pattern p) {
    static const char* names[PatternCount] = {"Dead", "B1", "F1", "B2", "F2",
                                              "B3",   "F3", "B4", "F4", "F5"};
    return p < PatternCount ? names[p] : "?";
}

void CheckLines(Rule rule, const std::vector<LineCase>& cases) {
    const PatternTables& tables = TablesFor(rule).pattern;
    for (const LineCase& c : cases)
        EXPECT_EQ(PatternName(PatternOfText(tables, c.line)), PatternName(c.expected)) << c.line;
}

TEST(PlusPattern, FreestyleLines) {
    CheckLines(Rule::Freestyle,
               {
                   {"XXXX*", PatF5},     {"XX*XX", PatF5},    {"XXXX*X", PatF5}, // an overline wins
                   {"..XXX*..", PatF4},  {"|XXX*.", PatB4},   {"OXXX*..", PatB4},
                   {"|X.X*X|", PatB4},   {"X.X*X.X", PatF4}, // two fives in one line
                   {"...XX*...", PatF3}, {"..X.*X..", PatF3}, {"|.XX*..", PatF3},
                   {"|XX*...", PatB3},   {"OXX*...", PatB3},  {"O.XX*.O", PatB3},
                   {"...X*...", PatF2},  {"|X*....", PatB2},  {"....*....", PatF1},
                   {"O.*..O", PatDead},  {"OXXX*O", PatDead}, {"|*...O", PatDead},
               });
}

TEST(PlusPattern, ExactFiveLines) {
    CheckLines(Rule::Standard, {
                                   {".XXXX*.", PatF5},
                                   {"|XX*XX|", PatF5},
                                   {"XXXX*X", PatDead}, // an overline is no five
                                   {"..XXX*.X", PatB4}, // the right end would make six
                                   {"...XXX*...", PatF4},
                               });
}

TEST(PlusPattern, CaroLines) {
    CheckLines(Rule::Caro, {
                               {"OXXXX*.", PatF5},
                               {"OXXXX*O", PatDead}, // shut at both ends
                               {"OXXX*..", PatB4},
                               {"OXXX*.O", PatDead}, // its only five would be shut
                           });
}

TEST(PlusPattern, CellClasses) {
    FreshStart();
    struct ClassCase {
        Pattern lines[DirectionCount];
        CellClass expected;
    };
    const ClassCase cases[] = {
        {{PatF5, PatDead, PatDead, PatDead}, ClassFive},
        {{PatF4, PatB1, PatDead, PatDead}, ClassFlexFour},
        {{PatB4, PatDead, PatB4, PatDead}, ClassFlexFour},
        {{PatB4, PatF3, PatDead, PatDead}, ClassFourThree},
        {{PatB4, PatB3, PatF2, PatDead}, ClassFour},
        {{PatF3, PatDead, PatF3, PatF1}, ClassDoubleThree},
        {{PatF3, PatB3, PatF2, PatDead}, ClassThree},
        {{PatB3, PatB3, PatDead, PatDead}, ClassBlockThree},
        {{PatF2, PatF2, PatB2, PatDead}, ClassTwoTwo},
        {{PatF2, PatB2, PatF1, PatDead}, ClassNone},
    };
    for (const ClassCase& c : cases) {
        EXPECT_EQ(ClassifyCell(c.lines), c.expected)
            << PatternName(c.lines[0]) << " " << PatternName(c.lines[1]) << " "
            << PatternName(c.lines[2]) << " " << PatternName(c.lines[3]);
        // The table the board reads holds the same class.
        Pattern4 p4 = 0;
        for (int d = 0; d < DirectionCount; ++d)
            p4 = static_cast<Pattern4>(p4 | (c.lines[d] << (4 * d)));
        EXPECT_EQ(ClassOf(TablesFor(Rule::Freestyle), Black, p4), c.expected);
    }
}

// A board's cell patterns come from the same tables along all four lines,
// up to the edges of a small board.
TEST(PlusPattern, BoardCellsReadEveryDirection) {
    FreshStart();
    const Board board = DrawBoard(9,
                                  {
                                      ".........",
                                      ".X.......",
                                      "..X......",
                                      "...X.....",
                                      ".........",
                                      ".........",
                                      "XXX......",
                                      "O........",
                                      "O........",
                                  },
                                  Black);
    const Square diagonal = MakeSquare(4, 4);
    EXPECT_EQ(PatternIn(board.pattern[Black][diagonal], 2), PatF4);
    EXPECT_EQ(ClassAt(board, Black, diagonal), ClassFlexFour);
    // The row of three at the left edge: a four to the right only.
    EXPECT_EQ(PatternIn(board.pattern[Black][MakeSquare(3, 6)], 0), PatB4);
    // The corner end of the diagonal: the edge shuts it.
    EXPECT_EQ(PatternIn(board.pattern[Black][MakeSquare(0, 0)], 2), PatB4);
    // White's two beside the left edge.
    EXPECT_EQ(PatternIn(board.pattern[White][MakeSquare(1, 8)], 0), PatB2);
    EXPECT_EQ(board.classCount[Black][ClassFlexFour], 1);
}

} // namespace
} // namespace plus
