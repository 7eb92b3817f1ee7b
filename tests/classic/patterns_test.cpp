/*
 * Checks the pattern tables that BuildPatternTables fills against a list of shapes, scores and
 * space offsets written out by hand. The fixture builds the tables before each test, and the tests
 * then read the shared globals TemplateTable, PatternIndex and templateCount. One test goes from
 * row number to row contents, another from index position back to row, so together they tie both
 * tables to the same shapes. The helpers turn a shape's letters into its mirrored form or its
 * index position, independently of the code under test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "classic/board.h"
#include "classic/geometry.h"
#include "classic/patterns.h"

namespace classic {

namespace {

// Holds only the view with B stones; the W view is derived with SwapStones, so a changed shape is
// edited once and checked in two rows.
struct ExpectedRow {
    const char* pattern;
    int32_t score;
    // Can be shorter than the number of S letters: row 65, SSBSSS, has five of them but lists only
    // 0, 1, 3 and 4.
    std::vector<int> spaces; // 0-based offsets of the listed spaces, ascending
};

// The engine's 88 own shapes with the spaces each one offers once the table is
// built: the long empty runs at the ends are already trimmed here.
// clang-format off
const ExpectedRow expectedBaseRows[BaseTemplateRows] = {
    /*  1 */ {"SBBBBS", 90, {0, 5}},
    /*  2 */ {"WBBBBS", 80, {5}},
    /*  3 */ {"SBBBBW", 80, {0}},
    /*  4 */ {"SBSBBB", 90, {0, 2}},
    /*  5 */ {"SBBSBB", 90, {0, 3}},
    /*  6 */ {"BBSBBS", 90, {2, 5}},
    /*  7 */ {"BBBSBS", 90, {3, 5}},
    /*  8 */ {"BBBSBW", 80, {3}},
    /*  9 */ {"BBSBBW", 80, {2}},
    /* 10 */ {"BSBBBW", 80, {1}},
    /* 11 */ {"WBBBSB", 80, {4}},
    /* 12 */ {"WBBSBB", 80, {3}},
    /* 13 */ {"WBSBBB", 80, {2}},
    /* 14 */ {"SBBBSW", 70, {0, 4}},
    /* 15 */ {"WSBBBS", 70, {1, 5}},
    /* 16 */ {"SSBBBS", 70, {0, 1, 5}},
    /* 17 */ {"SBBBSS", 70, {0, 4, 5}},
    /* 18 */ {"SBSBBS", 70, {0, 2, 5}},
    /* 19 */ {"SBBSBS", 70, {0, 3, 5}},
    /* 20 */ {"WBBBSS", 60, {4, 5}},
    /* 21 */ {"SSBBBW", 60, {0, 1}},
    /* 22 */ {"SBSBBW", 60, {0, 2}},
    /* 23 */ {"SBBSBW", 60, {0, 3}},
    /* 24 */ {"WBSBBS", 60, {2, 5}},
    /* 25 */ {"WBBSBS", 60, {3, 5}},
    /* 26 */ {"WBSBSB", 60, {2, 4}},
    /* 27 */ {"BSBSBW", 60, {1, 3}},
    /* 28 */ {"BBSSBS", 60, {2, 3, 5}},
    /* 29 */ {"SBBSSB", 60, {0, 3, 4}},
    /* 30 */ {"SSBBSS", 50, {0, 1, 4, 5}},
    /* 31 */ {"SBBSSS", 50, {0, 3, 4}},
    /* 32 */ {"SSSBBS", 50, {1, 2, 5}},
    /* 33 */ {"SSBSBS", 50, {0, 1, 3, 5}},
    /* 34 */ {"SBSBSS", 50, {0, 2, 4, 5}},
    /* 35 */ {"SBSBSW", 50, {0, 2, 4}},
    /* 36 */ {"WSBSBS", 50, {1, 3, 5}},
    /* 37 */ {"WBBSSS", 40, {3, 4}},
    /* 38 */ {"SSSBBW", 40, {1, 2}},
    /* 39 */ {"WBSBSS", 40, {2, 4, 5}},
    /* 40 */ {"SSBSBW", 40, {0, 1, 3}},
    /* 41 */ {"BSBSBS", 70, {1, 3, 5}},
    /* 42 */ {"SBSBSB", 70, {0, 2, 4}},
    /* 43 */ {"EBBBBS", 80, {5}},
    /* 44 */ {"SBBBBE", 80, {0}},
    /* 45 */ {"BBBSBE", 80, {3}},
    /* 46 */ {"BBSBBE", 80, {2}},
    /* 47 */ {"BSBBBE", 80, {1}},
    /* 48 */ {"EBBBSB", 80, {4}},
    /* 49 */ {"EBBSBB", 80, {3}},
    /* 50 */ {"EBSBBB", 80, {2}},
    /* 51 */ {"SBBBSE", 70, {0, 4}},
    /* 52 */ {"ESBBBS", 70, {1, 5}},
    /* 53 */ {"SBSBBE", 60, {0, 2}},
    /* 54 */ {"SBBSBE", 60, {0, 3}},
    /* 55 */ {"EBSBBS", 60, {2, 5}},
    /* 56 */ {"EBBSBS", 60, {3, 5}},
    /* 57 */ {"EBSBSB", 60, {2, 4}},
    /* 58 */ {"BSBSBE", 60, {1, 3}},
    /* 59 */ {"SBSBSE", 50, {0, 2, 4}},
    /* 60 */ {"ESBSBS", 50, {1, 3, 5}},
    /* 61 */ {"EBBSSS", 40, {3, 4}},
    /* 62 */ {"SSSBBE", 40, {1, 2}},
    /* 63 */ {"EBSBSS", 40, {2, 4, 5}},
    /* 64 */ {"SSBSBE", 40, {0, 1, 3}},
    /* 65 */ {"SSBSSS", 30, {0, 1, 3, 4}},
    /* 66 */ {"SSSSBW", 20, {2, 3}},
    /* 67 */ {"WBSSSS", 20, {2, 3, 4, 5}},
    /* 68 */ {"SBBBBB", 200, {0}},
    /* 69 */ {"BBBBBS", 200, {5}},
    /* 70 */ {"EBBBBB", 200, {}},
    /* 71 */ {"BBBBBE", 200, {}},
    /* 72 */ {"WBBBBB", 200, {}},
    /* 73 */ {"BBBBBW", 200, {}},
    /* 74 */ {"SBSSBS", 50, {0, 2, 3, 5}},
    /* 75 */ {"SBSSBW", 40, {0, 2, 3}},
    /* 76 */ {"WBSSBS", 40, {2, 3, 5}},
    /* 77 */ {"WSSBBS", 50, {1, 2, 5}},
    /* 78 */ {"SSBBSW", 50, {0, 1, 4}},
    /* 79 */ {"SWSBBS", 50, {0, 2, 5}},
    /* 80 */ {"SBBSSW", 50, {0, 3, 4}},
    /* 81 */ {"WSBBSS", 50, {1, 4, 5}},
    /* 82 */ {"SBBSWS", 50, {0, 3, 5}},
    /* 83 */ {"SSBBBE", 60, {0, 1}},
    /* 84 */ {"EBBBSS", 60, {4, 5}},
    /* 85 */ {"WSBSSS", 30, {1, 3, 4}},
    /* 86 */ {"SSSBSW", 30, {1, 2, 4}},
    /* 87 */ {"BBBBSE", 90, {4}},
    /* 88 */ {"ESBBBB", 90, {1}},
};
// clang-format on

std::string SwapStones(std::string pattern) {
    // Both swaps are decided in one expression per letter; two passes, B to W and then W to B,
    // would turn every stone into B. WBBBBS becomes BWWWWS, while S and E stay put.
    for (char& c : pattern)
        c = c == 'B' ? 'W' : c == 'W' ? 'B' : c;
    return pattern;
}

// The codes are the base-4 digits of an index position, so their values must match those
// PatternIndex is built with. An unknown letter fails the test but still yields 0, letting the
// caller finish its sum.
int32_t LetterCode(char c) {
    switch (c) {
        case 'S': return 0;
        case 'E': return 1;
        case 'B': return 2;
        case 'W': return 3;
        default: ADD_FAILURE() << "not a template letter: " << c; return 0;
    }
}

// Reads the letters as base-4 digits, the first being the most significant. SBBBBS has digits 0 2
// 2 2 2 0 and runs through 0, 2, 10, 42, 170 to 680. Six letters give 0 to 4095.
int32_t FlatPosition(const std::string& pattern) {
    int32_t position = 0;
    for (char c : pattern)
        position = position * 4 + LetterCode(c);
    return position;
}

std::vector<int> ListedSpaces(const PatternTemplate& row) {
    std::vector<int> spaces;
    // The offsets start at slot 1, so row 1 has 0 and 5 in slots 1 and 2. The bound of 6 limits
    // the reads when spaceCount is wrong; that count is compared separately by the caller.
    for (int32_t k = 1; k <= row.spaceCount && k < 6; ++k)
        spaces.push_back(row.spacePositions[k]);
    return spaces;
}

class TemplateTableTest : public ::testing::Test {
protected:
    // In one process this rebuilds the tables for each test, so the limit of 176 rows also
    // requires that a repeated build does not append.
    void SetUp() override { BuildPatternTables(); }
};

// Row q and its copy 88 + q, compared field by field with the expected data.
TEST_F(TemplateTableTest, EveryRowAndItsCopyHoldTheExpectedShape) {
    // Stops here on a wrong count, because the loop reads rows up to 2 * 88.
    ASSERT_EQ(templateCount, 176);
    for (int32_t q = 1; q <= BaseTemplateRows; ++q) {
        const ExpectedRow& want = expectedBaseRows[q - 1];
        // Swapping colours moves no letter, so both views share score and offsets: row 2 is
        // WBBBBS, row 90 is BWWWWS.
        const struct {
            int32_t row;
            std::string pattern;
            int32_t colour;
        } views[] = {{q, want.pattern, CellOwn},
                     {q + BaseTemplateRows, SwapStones(want.pattern), CellOpponent}};
        for (const auto& view : views) {
            const PatternTemplate& row = TemplateTable[view.row];
            SCOPED_TRACE("row " + std::to_string(view.row) + " " + view.pattern);
            EXPECT_EQ(std::string(row.pattern), view.pattern);
            EXPECT_EQ(row.score, want.score);
            EXPECT_EQ(row.colour, view.colour);
            EXPECT_EQ(row.length, 6);
            EXPECT_EQ(row.spaceCount, static_cast<int32_t>(want.spaces.size()));
            EXPECT_EQ(ListedSpaces(row), want.spaces);
        }
    }
}

// Index value 0 means that no row matches, so row 0 must never carry a shape or a score.
TEST_F(TemplateTableTest, RowZeroStaysEmpty) {
    const PatternTemplate& row = TemplateTable[0];
    EXPECT_EQ(std::string(row.pattern), "");
    EXPECT_EQ(row.score, 0);
    EXPECT_EQ(row.colour, 0);
    EXPECT_EQ(row.length, 0);
    EXPECT_EQ(row.spaceCount, 0);
}

// Every non-zero entry is the row whose letters spell its position, and every
// row is reachable: 176 entries, no more.
TEST_F(TemplateTableTest, PatternIndexPointsEachShapeBackToItsRow) {
    std::set<int32_t> rowsSeen;
    int32_t nonZero = 0;
    for (int32_t position = 0; position < PatternIndexSize; ++position) {
        const int32_t row = PatternIndex[position];
        if (row == 0)
            continue;
        ++nonZero;
        // The range is asserted, not just expected, because row is the subscript into
        // TemplateTable below.
        ASSERT_GE(row, 1);
        ASSERT_LE(row, 176);
        EXPECT_EQ(FlatPosition(TemplateTable[row].pattern), position) << "row " << row;
        EXPECT_TRUE(rowsSeen.insert(row).second) << "row " << row << " reached twice";
    }
    // With no repeats and all values in 1..176, a count of 176 means every row is reached. Two
    // rows with the same shape would share one entry and leave the count short.
    EXPECT_EQ(nonZero, 176);
    EXPECT_EQ(rowsSeen.size(), 176u);
}

// Pins positions and rows as literal numbers, including shapes that have a valid position but no
// row, such as SBSSSS at 512. SSWWWS is row 104, the copy of row 16.
TEST_F(TemplateTableTest, NamedPositions) {
    const struct {
        const char* shape;
        int32_t position;
        int32_t row;
    } cases[] = {
        {"SSSSSS", 0, 0},      {"SBBBBS", 680, 1},    {"SSBBBS", 168, 16},
        {"SSWWWS", 252, 104},  {"WWWWWW", 4095, 0},   {"EEEEEE", 1365, 0},
        {"EWWWWW", 2047, 158}, {"ESWWWW", 1279, 176}, {"SBSSSS", 512, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlatPosition(c.shape), c.position) << c.shape;
        // PatternKey takes the six codes separately, so this catches a digit order or weight that
        // differs from FlatPosition, which the round trip through the index alone would not show.
        EXPECT_EQ(PatternKey(LetterCode(c.shape[0]), LetterCode(c.shape[1]), LetterCode(c.shape[2]),
                             LetterCode(c.shape[3]), LetterCode(c.shape[4]),
                             LetterCode(c.shape[5])),
                  c.position)
            << c.shape;
        EXPECT_EQ(PatternIndex[c.position], c.row) << c.shape;
    }
}

} // namespace

} // namespace classic
