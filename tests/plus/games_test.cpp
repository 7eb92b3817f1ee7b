// Whole games through the protocol on 15 x 15 and 20 x 20 boards: the engine
// plays both sides at a tiny node budget, each move asked for with a BOARD
// block from the mover's side, until a five or a full board. A referee
// checks every reply.
#include <gtest/gtest.h>

#include <array>

#include "plus_fixtures.h"

namespace plus {
namespace {

struct Referee {
    int size;
    std::vector<std::array<int, 3>> stones; // x, y, colour 0 or 1
    std::vector<std::vector<int>> cells;    // -1 empty

    explicit Referee(int n) : size(n), cells(n, std::vector<int>(n, -1)) {}

    bool Five(int x, int y) const {
        const int c = cells[x][y];
        for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
            int run = 1;
            for (int sign : {-1, 1})
                for (int k = 1;; ++k) {
                    const int i = x + sign * k * dx;
                    const int j = y + sign * k * dy;
                    if (i < 0 || j < 0 || i >= size || j >= size || cells[i][j] != c)
                        break;
                    ++run;
                }
            if (run >= 5)
                return true;
        }
        return false;
    }
};

// Plays a game; returns the number of stones when it ended.
int PlayGame(int size, uint64_t nodes, bool& fiveMade) {
    Referee referee(size);
    fiveMade = false;
    for (int ply = 0; ply < size * size; ++ply) {
        const int mover = ply % 2;
        std::string input =
            "START " + std::to_string(size) + "\r\nINFO max_node " + std::to_string(nodes) + "\r\n";
        if (ply == 0) {
            input += "BEGIN\r\n";
        } else {
            input += BoardBlock(referee.stones, mover);
        }
        FreshStart(input);
        ProtocolLoop();
        const std::string& out = PlatformScriptOutput();
        const size_t moveAt = out.rfind("\r\n", out.size() - 3);
        const std::string reply = out.substr(moveAt + 2, out.size() - moveAt - 4);
        int x = -1;
        int y = -1;
        EXPECT_EQ(std::sscanf(reply.c_str(), "%d,%d", &x, &y), 2) << out;
        EXPECT_NE(out.find("MESSAGE "), std::string::npos);
        if (x < 0 || y < 0 || x >= size || y >= size || referee.cells[x][y] != -1) {
            ADD_FAILURE() << "illegal reply " << reply << " at ply " << ply;
            return ply;
        }
        referee.cells[x][y] = mover;
        referee.stones.push_back({x, y, mover});
        if (referee.Five(x, y)) {
            fiveMade = true;
            return ply + 1;
        }
    }
    return size * size;
}

TEST(PlusGames, SelfPlayOnBothBoardSizes) {
    for (int size : {15, 20}) {
        SCOPED_TRACE("size " + std::to_string(size));
        bool five = false;
        const int stones = PlayGame(size, 2000, five);
        EXPECT_GE(stones, 9);
        EXPECT_TRUE(five || stones == size * size);
    }
}

// A tiny board fills up: the draw is played out to the last cell.
TEST(PlusGames, SmallBoardToTheEnd) {
    bool five = false;
    const int stones = PlayGame(5, 500, five);
    EXPECT_TRUE(five || stones == 25);
}

} // namespace
} // namespace plus
