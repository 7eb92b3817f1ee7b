/*
 * Checks the template table and the index that leads into it against a literal list of shapes. The
 * table is compared row by row, with the second half of the expectations derived by swapping the
 * stone letters, so one list serves both colours. The index is then walked from end to end: a
 * shape's letters are read as a base-4 number, and the entry at that number must lead to the row
 * with those letters. A few positions written out as plain numbers pin the encoding itself, which
 * a round trip alone could not do.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "patterns.h"
#include "protocol.h"

namespace {

// What one row should hold, spelled with B as the row's own stones. Score and spaces hold for the
// colour-swapped copy too, since swapping B and W moves no space.
struct ExpectedRow {
    const char* pattern;
    int32_t score;
    std::vector<int> spaces; // 0-based offsets of the listed spaces, ascending
};

// The engine's 88 own shapes with the spaces each one offers once the table is
// built: the long empty runs at the ends are already trimmed here.
// clang-format off
const ExpectedRow expectedBaseRows[BaseTemplateRows] = {
    {"SBBBBS", 90, {0, 5}}, // 1
    {"WBBBBS", 80, {5}}, // 2
    {"SBBBBW", 80, {0}}, // 3
    {"SBSBBB", 90, {0, 2}}, // 4
    {"SBBSBB", 90, {0, 3}}, // 5
    {"BBSBBS", 90, {2, 5}}, // 6
    {"BBBSBS", 90, {3, 5}}, // 7
    {"BBBSBW", 80, {3}}, // 8
    {"BBSBBW", 80, {2}}, // 9
    {"BSBBBW", 80, {1}}, // 10
    {"WBBBSB", 80, {4}}, // 11
    {"WBBSBB", 80, {3}}, // 12
    {"WBSBBB", 80, {2}}, // 13
    {"SBBBSW", 70, {0, 4}}, // 14
    {"WSBBBS", 70, {1, 5}}, // 15
    {"SSBBBS", 70, {0, 1, 5}}, // 16
    {"SBBBSS", 70, {0, 4, 5}}, // 17
    {"SBSBBS", 70, {0, 2, 5}}, // 18
    {"SBBSBS", 70, {0, 3, 5}}, // 19
    {"WBBBSS", 60, {4, 5}}, // 20
    {"SSBBBW", 60, {0, 1}}, // 21
    {"SBSBBW", 60, {0, 2}}, // 22
    {"SBBSBW", 60, {0, 3}}, // 23
    {"WBSBBS", 60, {2, 5}}, // 24
    {"WBBSBS", 60, {3, 5}}, // 25
    {"WBSBSB", 60, {2, 4}}, // 26
    {"BSBSBW", 60, {1, 3}}, // 27
    {"BBSSBS", 60, {2, 3, 5}}, // 28
    {"SBBSSB", 60, {0, 3, 4}}, // 29
    {"SSBBSS", 50, {0, 1, 4, 5}}, // 30
    {"SBBSSS", 50, {0, 3, 4}}, // 31
    {"SSSBBS", 50, {1, 2, 5}}, // 32
    {"SSBSBS", 50, {0, 1, 3, 5}}, // 33
    {"SBSBSS", 50, {0, 2, 4, 5}}, // 34
    {"SBSBSW", 50, {0, 2, 4}}, // 35
    {"WSBSBS", 50, {1, 3, 5}}, // 36
    {"WBBSSS", 40, {3, 4}}, // 37
    {"SSSBBW", 40, {1, 2}}, // 38
    {"WBSBSS", 40, {2, 4, 5}}, // 39
    {"SSBSBW", 40, {0, 1, 3}}, // 40
    {"BSBSBS", 70, {1, 3, 5}}, // 41
    {"SBSBSB", 70, {0, 2, 4}}, // 42
    {"EBBBBS", 80, {5}}, // 43
    {"SBBBBE", 80, {0}}, // 44
    {"BBBSBE", 80, {3}}, // 45
    {"BBSBBE", 80, {2}}, // 46
    {"BSBBBE", 80, {1}}, // 47
    {"EBBBSB", 80, {4}}, // 48
    {"EBBSBB", 80, {3}}, // 49
    {"EBSBBB", 80, {2}}, // 50
    {"SBBBSE", 70, {0, 4}}, // 51
    {"ESBBBS", 70, {1, 5}}, // 52
    {"SBSBBE", 60, {0, 2}}, // 53
    {"SBBSBE", 60, {0, 3}}, // 54
    {"EBSBBS", 60, {2, 5}}, // 55
    {"EBBSBS", 60, {3, 5}}, // 56
    {"EBSBSB", 60, {2, 4}}, // 57
    {"BSBSBE", 60, {1, 3}}, // 58
    {"SBSBSE", 50, {0, 2, 4}}, // 59
    {"ESBSBS", 50, {1, 3, 5}}, // 60
    {"EBBSSS", 40, {3, 4}}, // 61
    {"SSSBBE", 40, {1, 2}}, // 62
    {"EBSBSS", 40, {2, 4, 5}}, // 63
    {"SSBSBE", 40, {0, 1, 3}}, // 64
    {"SSBSSS", 30, {0, 1, 3, 4}}, // 65
    {"SSSSBW", 20, {2, 3}}, // 66
    {"WBSSSS", 20, {2, 3, 4, 5}}, // 67
    {"SBBBBB", 200, {0}}, // 68
    {"BBBBBS", 200, {5}}, // 69
    {"EBBBBB", 200, {}}, // 70
    {"BBBBBE", 200, {}}, // 71
    {"WBBBBB", 200, {}}, // 72
    {"BBBBBW", 200, {}}, // 73
    {"SBSSBS", 50, {0, 2, 3, 5}}, // 74
    {"SBSSBW", 40, {0, 2, 3}}, // 75
    {"WBSSBS", 40, {2, 3, 5}}, // 76
    {"WSSBBS", 50, {1, 2, 5}}, // 77
    {"SSBBSW", 50, {0, 1, 4}}, // 78
    {"SWSBBS", 50, {0, 2, 5}}, // 79
    {"SBBSSW", 50, {0, 3, 4}}, // 80
    {"WSBBSS", 50, {1, 4, 5}}, // 81
    {"SBBSWS", 50, {0, 3, 5}}, // 82
    {"SSBBBE", 60, {0, 1}}, // 83
    {"EBBBSS", 60, {4, 5}}, // 84
    {"WSBSSS", 30, {1, 3, 4}}, // 85
    {"SSSBSW", 30, {1, 2, 4}}, // 86
    {"BBBBSE", 90, {4}}, // 87
    {"ESBBBB", 90, {1}}, // 88
};
// clang-format on

std::string SwapStones(std::string pattern) {
    // Both swaps are decided from the old letter in one pass, so a B turned into W is not turned
    // back. S and E stay: ESBBBB becomes ESWWWW.
    for (char& c : pattern)
        c = c == 'B' ? 'W' : c == 'W' ? 'B' : c;
    return pattern;
}

// The base-4 digit of a letter. FlatPosition and the PatternKey check both rest on these values,
// so changing one moves every expected position.
int32_t LetterCode(char c) {
    switch (c) {
        case 'S': return 0;
        case 'E': return 1;
        case 'B': return 2;
        case 'W': return 3;
        // ADD_FAILURE does not return, so the 0 only lets the caller carry on; the test is already
        // marked as failed.
        default: ADD_FAILURE() << "not a template letter: " << c; return 0;
    }
}

// The first letter is the most significant digit. SBBBBS has the digits 0 2 2 2 2 0, so 512 + 128
// + 32 + 8 = 680. Six letters give 0 to 4095.
int32_t FlatPosition(const std::string& pattern) {
    int32_t position = 0;
    for (char c : pattern)
        position = position * 4 + LetterCode(c);
    return position;
}

// The list starts at slot 1, and slot 0 is not read. The cap at slot 5 bounds the reads when
// spaceCount is wrong; the expected rows list at most four spaces.
std::vector<int> ListedSpaces(const PatternTemplate& row) {
    std::vector<int> spaces;
    for (int32_t k = 1; k <= row.spaceCount && k < 6; ++k)
        spaces.push_back(row.spacePositions[k]);
    return spaces;
}

class TemplateTableTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each one reads the global tables after a new
    // StartUp.
    void SetUp() override { StartUp(); }
};

// Row q and its copy 88 + q, compared field by field with the expected data.
TEST_F(TemplateTableTest, EveryRowAndItsCopyHoldTheExpectedShape) {
    // Fatal, because the loop below indexes rows up to 176.
    ASSERT_EQ(templateCount, 176);
    for (int32_t q = 1; q <= BaseTemplateRows; ++q) {
        // Table rows count from 1 and the list from 0: q = 16 takes entry 15, SSBBBS, and checks
        // it against row 16 and, as SSWWWS, against row 104.
        const ExpectedRow& want = expectedBaseRows[q - 1];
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
            // Compared apart from the list, because ListedSpaces stops at slot 5 and would hide a
            // larger count.
            EXPECT_EQ(row.spaceCount, static_cast<int32_t>(want.spaces.size()));
            EXPECT_EQ(ListedSpaces(row), want.spaces);
        }
    }
}

// Row 0 holds no shape because 0 in PatternIndex means that no template matches.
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
        // These two are fatal because row is used as an index into TemplateTable straight after.
        ASSERT_GE(row, 1);
        ASSERT_LE(row, 176);
        EXPECT_EQ(FlatPosition(TemplateTable[row].pattern), position) << "row " << row;
        // insert reports false for a row already in the set, which catches two positions leading
        // to the same row.
        EXPECT_TRUE(rowsSeen.insert(row).second) << "row " << row << " reached twice";
    }
    EXPECT_EQ(nonZero, 176);
    // With every row between 1 and 176, 176 different ones leave none out.
    EXPECT_EQ(rowsSeen.size(), 176u);
}

TEST_F(TemplateTableTest, NamedPositions) {
    // The positions are worked out by hand from the digits: EWWWWW is 1024 + 1023 = 2047, and its
    // row 158 is 88 + 70, the copy of EBBBBB. Row 0 marks a shape without a template, such as
    // SBSSSS at 2 * 256 = 512.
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
        // PatternKey must take the six codes in reading order and agree with FlatPosition;
        // otherwise lookups would land on another shape's entry.
        EXPECT_EQ(PatternKey(LetterCode(c.shape[0]), LetterCode(c.shape[1]), LetterCode(c.shape[2]),
                             LetterCode(c.shape[3]), LetterCode(c.shape[4]),
                             LetterCode(c.shape[5])),
                  c.position)
            << c.shape;
        EXPECT_EQ(PatternIndex[c.position], c.row) << c.shape;
    }
}

} // namespace
