// The board-diagram reader both engines' fixtures draw with: where each
// character lands from the origin, the two ways of writing a diagram, and
// characters outside the legend.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <string>
#include <string_view>
#include <vector>

#include "board_diagram.h"

namespace {

std::string Listed(const std::vector<DiagramCell>& cells) {
    std::string text;
    for (const DiagramCell& cell : cells)
        text += std::to_string(cell.x) + "," + std::to_string(cell.y) +
                (cell.mark == DiagramMark::X   ? "X "
                 : cell.mark == DiagramMark::O ? "O "
                                               : ". ");
    return text;
}

// A row is one y, a character one x, from the origin on; the text form
// reads the same cells from an indented raw string with spaced cells, blank
// lines and tabs.
TEST(BoardDiagram, RowsAndTextPlaceTheSameCellsFromTheOrigin) {
    const std::string expected = "2,3X 3,3. 4,3O 2,4. 3,4X 4,4. ";
    EXPECT_EQ(Listed(DiagramCells({"X.O", ".X."}, 2, 3)), expected);
    EXPECT_EQ(Listed(DiagramCellsOfText(R"(
        X . O

        . X .
    )",
                                        2, 3)),
              expected);
    EXPECT_EQ(Listed(DiagramCellsOfText("X\t.O\n.X.", 2, 3)), expected);
    EXPECT_EQ(Listed(DiagramCells({"O"}, 0, 0)), "0,0O ");
    EXPECT_EQ(Listed(DiagramCellsOfText("", 5, 5)), "");
    EXPECT_EQ(Listed(DiagramCells({}, 5, 5)), "");
}

// Anything else fails the test, names the cell, and takes up its place: the
// cells after it stay where the diagram shows them.
TEST(BoardDiagram, ACharacterOutsideTheLegendFailsAndKeepsItsPlace) {
    const struct {
        std::vector<std::string_view> rows;
        const char* text;
        const char* failure;
        const char* cells;
    } cases[] = {
        {{"x."}, "x .", "diagram cell 'x' at (1, 1)", "2,1. "},
        {{"X*O"}, "X * O", "diagram cell '*' at (2, 1)", "1,1X 3,1O "},
        {{"X", "0X"}, "X\n0 X", "diagram cell '0' at (1, 2)", "1,1X 2,2X "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<DiagramCell> cells;
        EXPECT_NONFATAL_FAILURE(cells = DiagramCells(c.rows, 1, 1), c.failure);
        EXPECT_EQ(Listed(cells), c.cells);
        EXPECT_NONFATAL_FAILURE(cells = DiagramCellsOfText(c.text, 1, 1), c.failure);
        EXPECT_EQ(Listed(cells), c.cells);
    }
}

} // namespace
