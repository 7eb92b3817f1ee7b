// Whole games through the protocol loop: the engine against a copy of itself
// that plays on the mirrored board, and against a scripted opponent, from
// several openings until a five or a full board. A referee board checks that
// every reply names an empty cell of the playing area and that the engine's
// board agrees with it. Then the positions where one move decides: the engine
// completes its own four and blocks the opponent's. The clock is the scripted
// tick, moving 1 ms per reading, so every search ends within its turn limit
// and every game repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "classic/game_record.h"
#include "search_fixtures.h"

namespace classic {

namespace {

constexpr uint32_t TickStep = 1;

enum Outcome { EngineFive, OpponentFive, BoardFull, Broken };

struct Game {
    std::vector<std::string> replies; // the engine's, in order
    Outcome outcome = Broken;
};

// The one line of an exchange without its line end.
std::string OnlyReply(const std::string& output) {
    const size_t end = output.find("\r\n");
    EXPECT_EQ(end + 2, output.size()) << "one reply line: " << output;
    return end == std::string::npos ? output : output.substr(0, end);
}

// Puts `reply` on the referee board for `colour`; false unless it names an
// empty cell of the playing area.
bool RefereePlays(Board& referee, const std::string& reply, int32_t colour, CandidateMove& cell) {
    if (!ParseMoveReply(reply, cell)) {
        ADD_FAILURE() << "not a move: \"" << reply << "\"";
        return false;
    }
    if (referee[cell.x][cell.y] != CellEmpty) {
        ADD_FAILURE() << "taken cell: " << reply;
        return false;
    }
    referee[cell.x][cell.y] = colour;
    return true;
}

// Whether the game ends with `colour`'s stone at `cell`, and how.
bool GameOver(const Board& referee, int32_t colour, const CandidateMove& cell, Outcome& outcome) {
    if (FiveInRow(colour, referee, cell) == 1)
        outcome = colour == CellOwn ? EngineFive : OpponentFive;
    else if (EmptyCells(referee) == 0)
        outcome = BoardFull;
    else
        return false;
    return true;
}

using Opponent = std::function<std::string(const CandidateMove& engineMove)>;

// Plays from `input` (BEGIN, a TURN or a BOARD block after START) until a
// five or a full board. `referee` holds the opening stones.
Game PlayGame(std::string input, Board referee, const Opponent& opponent) {
    Game game;
    for (;;) {
        const std::string reply = OnlyReply(Exchange(input, TickStep));
        game.replies.push_back(reply);
        CandidateMove engineMove;
        if (!RefereePlays(referee, reply, CellOwn, engineMove))
            return game;
        if (gameBoard != referee) {
            ADD_FAILURE() << "the engine's board disagrees after " << reply;
            return game;
        }
        if (GameOver(referee, CellOwn, engineMove, game.outcome))
            return game;
        const std::string answer = opponent(engineMove);
        CandidateMove opponentMove;
        if (!RefereePlays(referee, answer, CellOpponent, opponentMove))
            return game;
        if (GameOver(referee, CellOpponent, opponentMove, game.outcome))
            return game;
        input = "TURN " + answer + "\r\n";
    }
}

// A second engine deciding on its own board, where the engine's stones are
// the opponent's. The process-wide board and record belong to the engine
// under test, so this one keeps its own; it shares the clock.
struct MirrorEngine {
    Board board{};
    GameState state;

    MirrorEngine(int32_t turnTimeout, const Board& position) {
        board = Mirrored(position);
        state.moveCount = 1 + 400 - EmptyCells(position);
        state.turnTimeout = turnTimeout;
        state.matchTimeout = 10000000;
    }

    // The engine's move arrives as a TURN would bring it.
    std::string Answer(const CandidateMove& move) {
        state.lastOpponentMove = move;
        ++state.moveCount;
        board[move.x][move.y] = CellOpponent;
        state.turnStartTick = TickCount();
        return DecideMove(board, state);
    }
};

std::string Settings(int32_t turnTimeout) {
    return "INFO timeout_turn " + std::to_string(turnTimeout) +
           "\r\nINFO timeout_match 0\r\nSTART 20\r\n";
}

struct Opening {
    const char* name;
    Board position;    // the stones before the engine's first reply
    std::string input; // what asks for that reply
};

// Openings for both engines: the engine opens at the centre; the opponent
// opens in a corner, on the last column, on the last row; a position given
// as a BOARD block.
std::vector<Opening> Openings() {
    const Board empty = DrawnBoard(1, 1, "");
    Board corner = empty;
    corner[1][1] = CellOpponent;
    Board lastColumn = empty;
    lastColumn[10][20] = CellOpponent;
    Board lastRow = empty;
    lastRow[20][10] = CellOpponent;
    const Board middle = DrawnBoard(8, 8, R"(
        . . O . .
        . X O . .
        . . X O .
        . X . O .)");
    return {
        {"engine opens", empty, "BEGIN\r\n"},
        {"opponent opens in the corner", corner, "TURN 0,0\r\n"},
        {"opponent opens on the last column", lastColumn, "TURN 9,19\r\n"},
        {"opponent opens on the last row", lastRow, "TURN 19,9\r\n"},
        {"a middle-game position", middle, BoardBlock(middle)},
    };
}

class Games : public ::testing::Test {
protected:
    void SetUp() override { StartUp(); }
};

TEST_F(Games, EngineAgainstItselfPlaysLegallyToTheEnd) {
    for (const int32_t turnTimeout : {20, 50}) {
        for (const Opening& opening : Openings()) {
            SCOPED_TRACE(std::string(opening.name) + ", turn limit " + std::to_string(turnTimeout));
            StartUp();
            Exchange(Settings(turnTimeout));
            MirrorEngine mirror(turnTimeout, opening.position);
            const Game game =
                PlayGame(opening.input, opening.position,
                         [&mirror](const CandidateMove& move) { return mirror.Answer(move); });
            EXPECT_NE(game.outcome, Broken);
        }
    }
}

TEST_F(Games, EngineBeatsAnOpponentThatPlaysAtRandom) {
    for (const Opening& opening : Openings()) {
        SCOPED_TRACE(opening.name);
        StartUp();
        Exchange(Settings(100));
        Board opponentView = opening.position;
        std::minstd_rand random(7);
        const Game game = PlayGame(opening.input, opening.position, [&](const CandidateMove& move) {
            opponentView[move.x][move.y] = CellOwn;
            std::vector<CandidateMove> empty;
            for (int32_t x = PlayFirst; x <= PlayLast; ++x)
                for (int32_t y = PlayFirst; y <= PlayLast; ++y)
                    if (opponentView[x][y] == CellEmpty)
                        empty.push_back(Cell(x, y));
            const CandidateMove pick = empty[random() % empty.size()];
            opponentView[pick.x][pick.y] = CellOpponent;
            return MoveText(pick.x - 1, pick.y - 1);
        });
        EXPECT_EQ(game.outcome, EngineFive);
        EXPECT_LT(game.replies.size(), 40u);
    }
}

TEST_F(Games, SameGameTwiceGivesTheSameReplies) {
    const Opening opening = Openings()[0];
    std::vector<std::string> first;
    for (const bool restart : {true, false, true}) {
        SCOPED_TRACE(restart ? "after StartUp" : "after START only");
        if (restart)
            StartUp();
        Exchange(Settings(50));
        MirrorEngine mirror(50, opening.position);
        const Game game =
            PlayGame(opening.input, opening.position,
                     [&mirror](const CandidateMove& move) { return mirror.Answer(move); });
        ASSERT_NE(game.outcome, Broken);
        if (first.empty())
            first = game.replies;
        else
            EXPECT_EQ(game.replies, first);
    }
}

// ------------------------------------------------------- deciding moves

TEST_F(Games, EngineCompletesItsFourAndBlocksTheOpponents) {
    const struct {
        const char* name;
        CandidateMove origin; // of the diagram
        const char* diagram;
        std::vector<std::string> replies;
    } cases[] = {
        {"its open four, with the opponent's open three beside it",
         Cell(4, 8),
         R"(
            . . . . . . . .
            . . X X X X . .
            . . O O O . . .
            . . . . . . . .)",
         {"4,8", "9,8"}},
        {"its four with a gap",
         Cell(4, 8),
         R"(
            . . . . . . . .
            . X X . X X . O
            . . O . O . O .
            . . . . . . . .)",
         {"6,8"}},
        {"its closed four before the opponent's open four",
         Cell(4, 8),
         R"(
            . O X X X X . .
            . . . . . . . .
            . . O O O O . .
            . . . . . X . .)",
         {"9,7"}},
        {"its four down the first column",
         Cell(1, 2),
         R"(
            O . .
            X . O
            X O .
            X . O
            X . .
            . . .)",
         {"0,6"}},
        {"the opponent's closed four",
         Cell(4, 8),
         R"(
            . . X . . . . .
            . X O O O O . .
            . . . X . . . .
            . . . . . . . .)",
         {"9,8"}},
        {"the opponent's four with a gap",
         Cell(4, 8),
         R"(
            . . . . . . . .
            . O O . O O . .
            . . X . . X . .
            . X . . . . . .)",
         {"6,8"}},
        {"the opponent's four on an anti-diagonal toward the edge",
         Cell(1, 1),
         R"(
            . . . . . X
            . . . . O .
            . . . O . .
            . . O . X .
            . O . . . X
            . . . . . .)",
         {"0,5"}},
    };
    for (const int32_t turnTimeout : {5000, 10000}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", turn limit " + std::to_string(turnTimeout));
            StartUp();
            const Board position = DrawnBoard(c.origin.x, c.origin.y, c.diagram);
            const std::string reply =
                OnlyReply(Exchange(Settings(turnTimeout) + BoardBlock(position))
                              .substr(std::string("OK\r\n").size()));
            EXPECT_TRUE(std::find(c.replies.begin(), c.replies.end(), reply) != c.replies.end())
                << "reply " << reply;
        }
    }
}

} // namespace

} // namespace classic
