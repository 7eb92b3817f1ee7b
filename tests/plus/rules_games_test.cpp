// Whole games under each rule through the protocol: the engine plays both
// sides at a small node budget, each move asked for with a BOARD block from
// the mover's side (so that under renju the engine learns its colour from
// the counts). A referee with its own win test by rule ends the game at the
// first winning line and checks every reply: on an empty cell, and under
// renju never on Black's forbidden point (the judge that the match tool's
// own judge cross-checks, tools/renju_crosscheck.py).
#include <gtest/gtest.h>

#include <array>

#include "plus/renju.h"
#include "plus_fixtures.h"

namespace plus {
namespace {

constexpr int NoStone = -1;

struct RuleReferee {
    Rule rule;
    int size;
    std::vector<std::array<int, 3>> stones; // x, y, mover (0 the first player)
    std::vector<std::vector<int>> cells;    // [x][y]: mover or NoStone

    RuleReferee(Rule r, int n) : rule(r), size(n), cells(n, std::vector<int>(n, NoStone)) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }

    // Whether the stone at x,y wins under the rule.
    bool Wins(int x, int y) const {
        const int c = cells[x][y];
        for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
            int run = 1;
            bool shutByStone[2] = {false, false};
            for (int side = 0; side < 2; ++side) {
                const int sign = side == 0 ? -1 : 1;
                int k = 1;
                while (Inside(x + sign * k * dx, y + sign * k * dy) &&
                       cells[x + sign * k * dx][y + sign * k * dy] == c)
                    ++k;
                run += k - 1;
                const int ex = x + sign * k * dx;
                const int ey = y + sign * k * dy;
                shutByStone[side] = Inside(ex, ey) && cells[ex][ey] != NoStone;
            }
            // Caro: more than five wins; exactly five unless the other
            // side's stones shut both ends (the edge shuts nothing).
            const bool overlineWins =
                rule == Rule::Freestyle || rule == Rule::Caro || (rule == Rule::Renju && c == 1);
            if (run < 5 || (run > 5 && !overlineWins))
                continue;
            if (rule == Rule::Caro && run == 5 && shutByStone[0] && shutByStone[1])
                continue;
            return true;
        }
        return false;
    }

    // The position on the engine's board, the first player Black.
    Board AsBoard() const {
        Board board;
        ResetBoard(board, size, TablesFor(rule));
        for (const auto& [x, y, mover] : stones)
            PutStone(board, MakeSquare(x, y), mover == 0 ? Black : White);
        return board;
    }
};

struct GameEnd {
    int stones = 0;
    bool won = false;
    bool blackStuck = false; // renju: every cell left is forbidden to Black
};

// Renju, near the end of a full board: whether any empty cell is open to
// Black. (Earlier some always is; the scan is kept to the last row's worth.)
bool BlackStuck(const RuleReferee& referee, int size) {
    const int empty = size * size - static_cast<int>(referee.stones.size());
    if (empty > size)
        return false;
    const Board board = referee.AsBoard();
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (referee.cells[x][y] == NoStone &&
                ForbiddenReason(board, MakeSquare(x, y)) == Forbidden::None)
                return false;
    return true;
}

const char* RuleCode(Rule rule) {
    switch (rule) {
        case Rule::Freestyle: return "0";
        case Rule::Standard: return "1";
        case Rule::Caro: return "8";
        case Rule::Renju: return "4";
    }
    return "0";
}

GameEnd PlayRuleGame(Rule rule, int size, uint64_t nodes) {
    RuleReferee referee(rule, size);
    GameEnd end;
    for (int ply = 0; ply < size * size; ++ply) {
        const int mover = ply % 2;
        if (rule == Rule::Renju && mover == 0 && BlackStuck(referee, size)) {
            // No legal move is left to Black: the board is as good as full.
            end.blackStuck = true;
            return end;
        }
        std::string input = "START " + std::to_string(size) + "\r\n";
        if (ply == 0) {
            input += std::string("INFO rule ") + RuleCode(rule) + "\r\nINFO max_node " +
                     std::to_string(nodes) + "\r\nBEGIN\r\n";
            FreshStart(input);
        } else {
            // The same process from move to move, as a manager that keeps
            // it: the rule stays, START empties the board.
            input += BoardBlock(referee.stones, mover);
            PlatformUseScript(input);
        }
        ProtocolLoop();
        const std::vector<std::string> lines = SplitIntoLines(PlatformScriptOutput());
        int x = -1;
        int y = -1;
        const std::string reply = lines.empty() ? "" : lines.back();
        if (std::sscanf(reply.c_str(), "%d,%d", &x, &y) != 2 || !referee.Inside(x, y) ||
            referee.cells[x][y] != NoStone) {
            ADD_FAILURE() << "illegal reply \"" << reply << "\" at ply " << ply;
            return end;
        }
        if (rule == Rule::Renju && mover == 0) {
            const Forbidden why = ForbiddenReason(referee.AsBoard(), MakeSquare(x, y));
            EXPECT_EQ(why, Forbidden::None) << "Black on a forbidden point " << reply;
        }
        referee.cells[x][y] = mover;
        referee.stones.push_back({x, y, mover});
        end.stones = ply + 1;
        if (referee.Wins(x, y)) {
            end.won = true;
            return end;
        }
    }
    return end;
}

TEST(PlusRulesGames, EveryMoveLegalUnderEachRule) {
    const struct {
        Rule rule;
        int size;
        uint64_t nodes;
    } cases[] = {
        {Rule::Standard, 15, 1500}, {Rule::Standard, 20, 3000}, {Rule::Caro, 15, 1500},
        {Rule::Caro, 15, 3000},     {Rule::Renju, 15, 1500},    {Rule::Renju, 15, 3000},
        {Rule::Renju, 20, 2000},    {Rule::Renju, 9, 2000},
    };
    int won = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("rule ") + RuleCode(c.rule) + ", size " + std::to_string(c.size) +
                     ", nodes " + std::to_string(c.nodes));
        const GameEnd end = PlayRuleGame(c.rule, c.size, c.nodes);
        EXPECT_GE(end.stones, 9);
        EXPECT_TRUE(end.won || end.stones == c.size * c.size || end.blackStuck);
        won += end.won ? 1 : 0;
    }
    EXPECT_GE(won, 4) << "too few games ended by a five to tell the rules apart";
}

} // namespace
} // namespace plus
