// Each rule's line knowledge, through the tables the board reads: the fives
// that win and the lines that do not, the fours and threes that count and
// those that only lead to a six or to a five shut at both ends. Renju's
// colours differ (an overline is nothing for Black and wins for White); a
// rule-blind engine keeps freestyle's lines whatever the rule.
#include <gtest/gtest.h>

#include "plus_fixtures.h"

namespace plus {
namespace {

struct RuleLine {
    const char* line; // '*' the cell, 'X' the side's stones, 'O' the other side's, '|' the edge
    Color side;
    Pattern expected;
};

const char* Name(Pattern p) {
    static const char* names[PatternCount] = {"Dead", "B1", "F1", "B2", "F2",
                                              "B3",   "F3", "B4", "F4", "F5"};
    return p < PatternCount ? names[p] : "?";
}

void CheckRuleLines(Rule rule, Rule knowledge, const std::vector<RuleLine>& cases) {
    const PatternTables& tables = TablesFor(rule, knowledge).pattern;
    for (const RuleLine& c : cases)
        EXPECT_STREQ(Name(PatternOfText(tables, c.line, c.side)), Name(c.expected))
            << c.line << (c.side == Black ? " for Black" : " for White");
}

TEST(PlusRules, StandardLines) {
    FreshStart();
    CheckRuleLines(Rule::Standard, Rule::Standard,
                   {
                       {"|XX*XX|", White, PatF5},
                       {"OXXXX*O", Black, PatF5},
                       {"XXXX*X", White, PatDead},   // six is no five, and nothing else fits
                       {"X.XXX*..", Black, PatB4},   // the gap would make six: one five left
                       {"X.XX*X.X", Black, PatDead}, // either gap makes six
                       {"X.XX*..X", Black, PatB4},   // 1 makes five, 5 only four
                       {"X..XX*..X", Black, PatB3},  // each straight four would be six
                   });
}

TEST(PlusRules, CaroLines) {
    FreshStart();
    CheckRuleLines(Rule::Caro, Rule::Caro,
                   {
                       {"OXXXX*.", Black, PatF5},
                       {"OXXXX*O", Black, PatDead}, // shut at both ends: no five, no four
                       {"OXXXX*|", Black, PatF5},   // the edge shuts nothing
                       {"|XXXX*|", White, PatF5},
                       {"XXXX*X", Black, PatF5},   // a six wins
                       {"OXXXX*XO", Black, PatF5}, // however shut
                       {"OXXX*.XO", Black, PatB4}, // its five cell makes seven
                       {"OXXX*.O", Black, PatDead},
                       {"OXXX*.|", Black, PatB4}, // its five would end at the edge
                       {"OXXX*..", Black, PatB4},
                       {"O.XXX*O", Black, PatDead}, // the five through the gap is shut too
                       {"OXX*...O", Black, PatB3},
                       // Two five cells make a flex four, as the search takes
                       // them, though one stone on the left gap takes one and
                       // shuts the other's five.
                       {"O.XX*X.O", Black, PatF4},
                       {"..XX*X.O", Black, PatF4},
                       {"|.XX*X..", Black, PatF4}, // here no stone does: the edge shuts nothing
                   });
}

TEST(PlusRules, RenjuLinesDifferByColour) {
    FreshStart();
    CheckRuleLines(Rule::Renju, Rule::Renju,
                   {
                       {"XXXX*X", Black, PatDead},
                       {"XXXX*X", White, PatF5},
                       {"X.XXX*..", Black, PatB4},
                       {"X.XXX*..", White, PatF4},
                       {"X..XX*..X", Black, PatB3},
                       {"X..XX*..X", White, PatF3},
                       {"OXXXX*O", Black, PatF5}, // no caro rule here
                   });
}

// The testing aid: a rule-blind engine reads freestyle's lines under any
// rule, and renju's forbidden points still hold for it.
TEST(PlusRules, RuleBlindTablesAreFreestyle) {
    FreshStart();
    for (Rule rule : {Rule::Standard, Rule::Caro, Rule::Renju}) {
        CheckRuleLines(rule, Rule::Freestyle,
                       {
                           {"XXXX*X", Black, PatF5},
                           {"OXXXX*O", Black, PatF5},
                           {"X.XXX*..", Black, PatF4},
                           {"X..XX*..X", Black, PatF3},
                       });
    }
    const PatternTables& blind = TablesFor(Rule::Renju, Rule::Freestyle).pattern;
    EXPECT_EQ(blind.rule, Rule::Renju);
    EXPECT_EQ(blind.half, RuleHalfWindow(Rule::Freestyle));
    // Built once and kept: the same tables at the next call, and renju's
    // own beside them.
    EXPECT_EQ(&TablesFor(Rule::Renju, Rule::Freestyle).pattern, &blind);
    EXPECT_NE(&TablesFor(Rule::Renju).pattern, &blind);
    EXPECT_EQ(TablesFor(Rule::Renju).pattern.half, RuleHalfWindow(Rule::Renju));
}

// Renju's Black: two fours are forbidden and so no threat at all, worth
// nothing to Black and nothing to take from it; two threes make at most a
// three, a four with two threes at most a four. White's classes stay.
TEST(PlusRules, RenjuBlackClasses) {
    FreshStart();
    const RuleTables& tables = TablesFor(Rule::Renju);
    struct ClassCase {
        Pattern lines[DirectionCount];
        CellClass black;
        CellClass white;
    };
    const ClassCase cases[] = {
        {{PatB4, PatB4, PatDead, PatDead}, ClassNone, ClassFlexFour},
        {{PatF4, PatB4, PatDead, PatDead}, ClassNone, ClassFlexFour},
        {{PatF5, PatB4, PatB4, PatDead}, ClassFive, ClassFive},
        {{PatF4, PatF3, PatDead, PatDead}, ClassFlexFour, ClassFlexFour},
        {{PatB4, PatF3, PatDead, PatDead}, ClassFourThree, ClassFourThree},
        {{PatB4, PatF3, PatF3, PatDead}, ClassFour, ClassFourThree},
        {{PatF3, PatF3, PatDead, PatDead}, ClassThree, ClassDoubleThree},
        {{PatF3, PatB3, PatF2, PatDead}, ClassThree, ClassThree},
    };
    for (const ClassCase& c : cases) {
        Pattern4 p4 = 0;
        for (int d = 0; d < DirectionCount; ++d)
            p4 = static_cast<Pattern4>(p4 | (c.lines[d] << (4 * d)));
        SCOPED_TRACE(p4);
        EXPECT_EQ(ClassOf(tables, Black, p4), c.black);
        EXPECT_EQ(ClassOf(tables, White, p4), c.white);
        const bool forbidden = c.black == ClassNone;
        EXPECT_EQ(ForbiddenByLines(tables.pattern, Black, p4), forbidden);
        EXPECT_FALSE(ForbiddenByLines(tables.pattern, White, p4));
        EXPECT_EQ(CellScore(tables.eval, Black, p4, SumToMove) == 0 &&
                      CellScore(tables.eval, Black, p4, SumWaiting) == 0,
                  forbidden);
        EXPECT_EQ(tables.eval.defence[tables.eval.slot[Black]][p4] == 0, forbidden);
    }
    // The rule-blind engine's Black keeps freestyle's classes.
    EXPECT_EQ(ClassOf(TablesFor(Rule::Renju, Rule::Freestyle), Black,
                      static_cast<Pattern4>(PatB4 | (PatB4 << 4))),
              ClassFlexFour);
}

// The board reads a cell's worth word by its combination of patterns; each
// of the four patterns standing for a combination must give the word the
// table by four patterns holds, under every rule and for each colour (renju's
// Black, whose forbidden cells are worth nothing, included).
TEST(PlusEval, WorthByCombinationIsWorthByPatterns) {
    FreshStart();
    const struct {
        Rule rule;
        Rule knowledge;
    } cases[] = {{Rule::Freestyle, Rule::Freestyle},
                 {Rule::Standard, Rule::Standard},
                 {Rule::Caro, Rule::Caro},
                 {Rule::Renju, Rule::Renju},
                 {Rule::Renju, Rule::Freestyle}};
    for (const auto& c : cases) {
        const RuleTables& tables = TablesFor(c.rule, c.knowledge);
        const EvalTables& eval = tables.eval;
        int mismatches = 0;
        for (Color side : {Black, White}) {
            const int slot = eval.slot[side];
            for (int i = 0; i < Pattern4Count; ++i) {
                const auto p4 = static_cast<Pattern4>(i);
                bool valid = true;
                for (int d = 0; d < DirectionCount; ++d)
                    valid = valid && PatternIn(p4, d) < PatternCount;
                if (!valid)
                    continue;
                const CellWorth word = eval.comboWorth[slot][eval.combo[i]];
                mismatches +=
                    word != eval.worth[slot][i] || WorthClass(word) != ClassOf(tables, side, p4);
            }
        }
        EXPECT_EQ(mismatches, 0) << "rule " << static_cast<int>(c.rule) << " knowledge "
                                 << static_cast<int>(c.knowledge);
    }
}

// A move adds up to MaxWorthTerms differences of worth words in one word; the
// change of each sum read from it is exact at the ends of the worths' range,
// rising and falling, and with the two sums moving apart.
TEST(PlusEval, WorthChangesAddWithoutCarrying) {
    const struct {
        int fromToMove, fromWaiting, toToMove, toWaiting;
    } cases[] = {
        {-32768, -32768, 32767, 32767}, // both as far up as they go
        {32767, 32767, -32768, -32768}, // both as far down
        {-32768, 32767, 32767, -32768}, // apart
        {0, -1, -1, 0},                 // a borrow at the first field's edge
        {5, 5, 5, 5},                   // no change
    };
    for (const auto& c : cases) {
        const CellWorth from = MakeCellWorth(c.fromToMove, c.fromWaiting, ClassFour);
        const CellWorth to = MakeCellWorth(c.toToMove, c.toWaiting, ClassNone);
        for (int terms : {1, 2, MaxWorthTerms}) {
            uint64_t total = 0;
            for (int i = 0; i < terms; ++i)
                total += to - from;
            const WorthChange change = WorthChangeOf(total);
            EXPECT_EQ(change.score[SumToMove], terms * (c.toToMove - c.fromToMove));
            EXPECT_EQ(change.score[SumWaiting], terms * (c.toWaiting - c.fromWaiting));
        }
        EXPECT_EQ(WorthScore(from, SumToMove), c.fromToMove);
        EXPECT_EQ(WorthScore(from, SumWaiting), c.fromWaiting);
        EXPECT_EQ(WorthClass(from), ClassFour);
    }
}

// A whole board under each rule: the cell where Black's stone wins is a
// five cell only where the rule lets that line win, and the VCF-critical
// classes follow.
TEST(PlusRules, WinningCellsOnABoard) {
    FreshStart();
    // Row 2: XXXX.X (the gap makes six, which caro lets win); row 4: four shut by White at the
    // left, the edge beyond its five cell; row 6: a four whose five White
    // shuts at both ends.
    const std::vector<std::string_view> rows = {
        "...............", "...............", "..XXXX.X.......", "...............",
        ".........OXXXX.", "...............", "OXXXX.O........",
    };
    const Square six = MakeSquare(6, 2);
    const Square shutFive = MakeSquare(5, 6);
    const Square edgeFive = MakeSquare(14, 4);
    struct {
        Rule rule;
        bool sixWins;
        bool shutFiveWins;
    } cases[] = {
        {Rule::Freestyle, true, true},
        {Rule::Standard, false, true},
        {Rule::Caro, true, false},
        {Rule::Renju, false, true},
    };
    for (const auto& c : cases) {
        const RuleTables& tables = TablesFor(c.rule);
        const Board board = DrawBoard(tables, 15, rows, Black);
        SCOPED_TRACE(static_cast<int>(c.rule));
        EXPECT_EQ(ClassAt(board, Black, six) == ClassFive, c.sixWins);
        EXPECT_EQ(ClassAt(board, Black, shutFive) == ClassFive, c.shutFiveWins);
        // OXXX. at the edge: a five cell under every rule, caro's too.
        EXPECT_EQ(ClassAt(board, Black, edgeFive), ClassFive);
        // White under renju (and caro): the same six would win.
        const Board swapped = [&] {
            std::vector<std::string> text(rows.begin(), rows.end());
            for (std::string& row : text)
                for (char& ch : row)
                    ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
            std::vector<std::string_view> views(text.begin(), text.end());
            return DrawBoard(tables, 15, views, White);
        }();
        const bool whiteSixWins =
            c.rule == Rule::Freestyle || c.rule == Rule::Caro || c.rule == Rule::Renju;
        EXPECT_EQ(ClassAt(swapped, White, six) == ClassFive, whiteSixWins);
    }
}

} // namespace
} // namespace plus
