// The opening table: a lone stone is answered on its diagonal neighbour
// toward the board's middle, on every board size and under every rule, at
// once and without a search; every other position is left to the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plus/opening_book.h"
#include "protocol_fixtures.h"

namespace plus {
namespace {

// The stone in the middle, at the edges and in the corners: the reply is
// one step in x and in y, each toward the middle, so it stays on the board
// and near the centre. Drawn from (x0, y0); 'X' the lone Black stone.
TEST(PlusOpeningBook, LoneStoneGetsTheDiagonalNeighbourTowardTheMiddle) {
    const struct {
        const char* name;
        int size;
        int x;
        int y;
        int replyX;
        int replyY;
    } cases[] = {
        {"the centre of 15", 15, 7, 7, 6, 6},
        {"the centre of 20", 20, 10, 10, 9, 9},
        {"beside the centre of 20", 20, 9, 9, 10, 10},
        {"right of and above the centre", 20, 12, 8, 11, 9},
        {"the top left corner", 15, 0, 0, 1, 1},
        {"the bottom right corner", 15, 14, 14, 13, 13},
        {"the left edge", 20, 0, 10, 1, 9},
        {"the bottom edge", 20, 3, 19, 4, 18},
        {"the smallest board", 5, 2, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = DrawBoard(c.size, {"X"}, White, c.x, c.y);
        EXPECT_EQ(SquareName(OpeningBookMove(board)), SquareName(MakeSquare(c.replyX, c.replyY)));
    }
}

// Everything but a lone stone of the other side is the search's.
TEST(PlusOpeningBook, NoEntryBeyondTheLoneStone) {
    const struct {
        const char* name;
        std::vector<std::string_view> rows;
        Color toMove;
    } cases[] = {
        {"the empty board", {"."}, Black},
        {"the mover's own stone", {"X"}, Black},
        {"two stones", {"XO"}, Black},
        {"three stones", {"X.", "OX"}, White},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = DrawBoard(15, c.rows, c.toMove, 7, 7);
        EXPECT_EQ(OpeningBookMove(board), NoSquare) << SquareName(OpeningBookMove(board));
    }
}

// Through the protocol, under each rule: the reply to a centre stone after
// BOARD and after TURN, on both board sizes of the tournaments (the node
// limit keeps a search short should the table be passed by).
TEST(PlusOpeningBook, EveryRuleRepliesBesideTheCentre) {
    for (const char* rule : {"0", "1", "4", "8"}) {
        SCOPED_TRACE(rule);
        const std::string info = std::string("INFO max_node 2000\r\nINFO rule ") + rule + "\r\n";
        std::vector<std::string> lines =
            Lines(Converse("START 20\r\n" + info + "BOARD\r\n10,10,2\r\nDONE\r\n"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "9,9");
        lines = Lines(Converse("START 15\r\n" + info + "TURN 7,7\r\n"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "6,6");
    }
}

// An n-best search leaves the table's move out after its first report: the
// next best comes from the search, and no move is reported twice.
TEST(PlusOpeningBook, NBestSearchesPastTheTableMove) {
    const std::vector<std::string> lines = Lines(
        Converse("START 15\r\nINFO max_node 3000\r\nYXBOARD\r\n7,7,2\r\nDONE\r\nYXNBEST 3\r\n"));
    std::vector<std::string> moves;
    for (const std::string& line : lines)
        if (line.rfind("MESSAGE NBEST ", 0) == 0)
            moves.push_back(line.substr(16, line.find(' ', 16) - 16));
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], "6,6");
    EXPECT_NE(moves[1], moves[0]);
    EXPECT_NE(moves[2], moves[0]);
    EXPECT_NE(moves[2], moves[1]);
    EXPECT_EQ(lines.back(), "6,6");
}

} // namespace
} // namespace plus
