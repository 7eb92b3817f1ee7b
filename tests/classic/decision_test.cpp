// The move decision: the opening answer as second player, the choice among the
// root values, the random fallback, the full board, and the time account that
// the match clock reads across games.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "classic/game_record.h"
#include "search_fixtures.h"

namespace classic {

namespace {

class Decision : public ::testing::Test {
protected:
    void SetUp() override {
        StartUp();
        PlatformUseScript("");
    }
};

// ------------------------------------------------------ second-move answer

TEST_F(Decision, SecondMoveAnswersDiagonallyTowardTheMiddle) {
    const struct {
        const char* opening;
        const char* answer;
    } cases[] = {
        {"10,10", "9,9"},   // both indices above the middle line: one step down each
        {"8,8", "9,9"},     // both below: one step up each
        {"10,8", "9,9"},    // one above, one below
        {"8,10", "9,9"},    //
        {"0,0", "1,1"},     // the corners
        {"19,0", "18,1"},   //
        {"0,19", "1,18"},   //
        {"19,19", "18,18"}, //
        {"9,9", "10,10"},   // on a middle line the step is up in both indices
        {"9,5", "10,6"},    //
        {"5,9", "6,10"},    //
        {"9,0", "10,1"},    //
        {"0,9", "1,10"},    //
        {"9,19", "10,18"},  // the step up would leave the board: step toward the middle
        {"19,9", "18,10"},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening);
        StartUp();
        EXPECT_EQ(Exchange(std::string("START 20\r\nTURN ") + c.opening + "\r\n", 1),
                  std::string("OK\r\n") + c.answer + "\r\n");
        CandidateMove answer;
        ASSERT_TRUE(ParseMoveReply(c.answer, answer));
        EXPECT_EQ(gameBoard[answer.x][answer.y], CellOwn);
        EXPECT_EQ(EmptyCells(gameBoard), 398);
        EXPECT_EQ(game.moveCount, 2) << "the opening answer is not counted as a move";
        EXPECT_EQ(game.timeUsed, 0) << "and takes no search time";
        EXPECT_EQ(searchStats.lastNodeCount, 0u);
    }
}

TEST_F(Decision, NoStoneToAnswerOnAnEmptyBoardOpensAtTheCentre) {
    // BOARD without stones and DONE leave the move count at 2, as one opening
    // stone does; the record then names no stone of the board: (0, 0) in a
    // fresh process, or a stone of the game before.
    const struct {
        const char* name;
        const char* earlier; // played first, in the same process
        const char* request;
    } cases[] = {
        {"fresh process, empty block", "", "START 20\r\nBOARD\r\nDONE\r\n"},
        {"fresh process, DONE alone", "", "START 20\r\nDONE\r\n"},
        {"after a game", "START 20\r\nTURN 15,4\r\n", "START 20\r\nBOARD\r\nDONE\r\n"},
        {"off-board TURN after a game", "START 20\r\nTURN 15,4\r\n", "START 20\r\nTURN 20,3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartUp();
        Exchange(c.earlier);
        const uint64_t nodesBefore = searchStats.totalNodeCount;
        const std::string reply = Exchange(c.request, 1);
        EXPECT_EQ(reply, "OK\r\n10,10\r\n");
        EXPECT_EQ(gameBoard[CentreCell][CentreCell], CellOwn);
        EXPECT_EQ(EmptyCells(gameBoard), 399);
        EXPECT_EQ(game.moveCount, 2) << "the opening is not counted as a move";
        EXPECT_EQ(game.timeUsed, 0);
        EXPECT_EQ(searchStats.totalNodeCount, nodesBefore) << "and nothing is searched";
        // One reading for the turn's start and one for the decision's; the
        // opening itself reads no clock.
        EXPECT_EQ(scripted.tick, 2u);
    }
}

TEST_F(Decision, TheSecondMoveRuleAnswersOnlyAnOpponentStone) {
    // The move count is 2 and the board holds stones; the rule answers the
    // record only where it names an opponent's stone, and the search decides
    // where it names an empty cell (a stale record) or the engine's own stone.
    const struct {
        const char* name;
        CandidateMove record;
        bool answeredByRule;
    } cases[] = {
        {"the record on the opponent's stone", Cell(16, 5), true},
        {"the record on an empty cell", Cell(4, 4), false},
        {"the record on the engine's stone", Cell(6, 6), false},
        {"the record off the board", Cell(0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartUp();
        Exchange("START 20\r\n");
        gameBoard[16][5] = CellOpponent;
        gameBoard[6][6] = CellOwn;
        game.lastOpponentMove = c.record;
        game.moveCount = 2;
        const std::string reply = DecideMove(gameBoard, game);
        if (c.answeredByRule) {
            EXPECT_EQ(reply, "14,5");
            EXPECT_EQ(searchStats.lastNodeCount, 0u);
        } else {
            EXPECT_GT(searchStats.lastNodeCount, 0u) << "a search decides";
            EXPECT_NE(reply, "10,10");
        }
        CandidateMove played;
        ASSERT_TRUE(ParseMoveReply(reply, played)) << reply;
        EXPECT_EQ(gameBoard[played.x][played.y], CellOwn);
        EXPECT_EQ(EmptyCells(gameBoard), 397);
    }
}

TEST_F(Decision, SecondMoveSearchesWhenItsCellIsTaken) {
    const struct {
        const char* name;
        CandidateMove opening;
        CandidateMove ruleCell;
    } cases[] = {
        {"an engine stone on the rule's cell", Cell(11, 11), Cell(10, 10)},
        {"the same next to the edge", Cell(10, 20), Cell(11, 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBoard(gameBoard);
        gameBoard[c.opening.x][c.opening.y] = CellOpponent;
        gameBoard[c.ruleCell.x][c.ruleCell.y] = CellOwn;
        game.moveCount = 2;
        game.lastOpponentMove = c.opening;
        const Board before = gameBoard;
        const std::string reply = DecideMove(gameBoard, game);
        CandidateMove played;
        ASSERT_TRUE(ParseMoveReply(reply, played)) << reply;
        EXPECT_EQ(before[played.x][played.y], CellEmpty) << reply;
        EXPECT_EQ(gameBoard[played.x][played.y], CellOwn);
        EXPECT_EQ(gameBoard[c.ruleCell.x][c.ruleCell.y], CellOwn);
        EXPECT_GT(searchStats.lastNodeCount, 0u) << "the move was searched";
        EXPECT_EQ(game.moveCount, 3);
    }
}

// ------------------------------------------------------------ final choice

TEST_F(Decision, FinalChoicePlaysTheEarliestBestEntry) {
    const CandidateMove cells[] = {Cell(11, 8), Cell(2, 3), Cell(20, 20), Cell(5, 17)};
    const char* const replies[] = {"10,7", "1,2", "19,19", "4,16"};
    const struct {
        const char* name;
        std::vector<int32_t> scores;
        int32_t count;
        int32_t chosen; // index into cells
    } cases[] = {
        {"a later entry ties with the best", {5, 9, 9, 3}, 4, 1},
        {"all equal", {3, 3, 3}, 3, 0},
        {"the best is last", {1, 2, 3, 4}, 4, 3},
        {"a single negative entry", {-1200}, 1, 0},
        {"time-out values only", {-1200, -1300, -1200}, 3, 0},
        {"the search floor itself can be best", {-100000}, 1, 0},
        {"below the floor never is", {-100001, -100000}, 2, 1},
        {"entries past the count are not read", {1, 9}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = DrawnBoard(1, 1, "");
        GameState state;
        state.moveCount = 7;
        MoveList list(c.scores.size() + 1);
        list[0].score = static_cast<int32_t>(c.scores.size());
        for (size_t i = 0; i < c.scores.size(); ++i) {
            list[i + 1] = cells[i];
            list[i + 1].score = c.scores[i];
        }
        EXPECT_EQ(ChooseFinalMove(board, state, list, c.count), replies[c.chosen]);
        EXPECT_EQ(board[cells[c.chosen].x][cells[c.chosen].y], CellOwn);
        EXPECT_EQ(EmptyCells(board), 399);
        EXPECT_EQ(state.moveCount, 8);
    }
}

TEST_F(Decision, FinalChoiceFallsBackToAUniformEmptyCell) {
    // Four empty cells, the first and the last of the board among them.
    Board board = FullBoardWithoutFive();
    const CandidateMove empty[] = {Cell(1, 1), Cell(7, 13), Cell(13, 7), Cell(20, 20)};
    for (const CandidateMove& cell : empty)
        board[cell.x][cell.y] = CellEmpty;
    MoveList belowFloor(2);
    belowFloor[0].score = 1;
    belowFloor[1] = Cell(3, 3);
    belowFloor[1].score = -100001;

    std::map<std::pair<int32_t, int32_t>, int32_t> drawn;
    constexpr int32_t Draws = 800;
    for (int32_t draw = 0; draw < Draws; ++draw) {
        Board copy = board;
        GameState state;
        // No root entries, or none at the search floor or above: both fall back.
        const std::string reply = draw % 2 == 0 ? ChooseFinalMove(copy, state, rootMoves, 0)
                                                : ChooseFinalMove(copy, state, belowFloor, 1);
        CandidateMove played;
        ASSERT_TRUE(ParseMoveReply(reply, played)) << reply;
        ASSERT_EQ(board[played.x][played.y], CellEmpty) << reply;
        ASSERT_EQ(copy[played.x][played.y], CellOwn);
        ASSERT_EQ(state.moveCount, 1);
        ++drawn[{played.x, played.y}];
    }
    ASSERT_EQ(drawn.size(), 4u) << "every empty cell can be drawn";
    // A fair draw puts about 200 on each cell (standard deviation about 12).
    for (const auto& [cell, times] : drawn) {
        EXPECT_GT(times, 140) << cell.first << "," << cell.second;
        EXPECT_LT(times, 260) << cell.first << "," << cell.second;
    }
}

TEST_F(Decision, FullBoardWithoutRootMoveIsReportedAndNothingIsPlayed) {
    // Direct: no entries, no empty cell.
    Board full = FullBoardWithoutFive();
    const Board before = full;
    GameState state;
    state.moveCount = 401;
    EXPECT_EQ(ChooseFinalMove(full, state, rootMoves, 0), "ERROR board is full");
    EXPECT_EQ(state.moveCount, 401);
    EXPECT_EQ(full, before);

    // Through the protocol: the whole board as stone lines, then DONE. The
    // root finds no candidate on it, so the move falls back, and finds nothing.
    EXPECT_EQ(Exchange("START 20\r\n" + BoardBlock(before)), "OK\r\nERROR board is full\r\n");
    EXPECT_EQ(game.moveCount, 1 + 400 + 1);
    EXPECT_EQ(gameBoard, before);
}

// ------------------------------------------------------------ time account

TEST_F(Decision, EachGameHasItsOwnMatchAccount) {
    // A match limit of 1 ms: 80 % of it is 0.8, so any time left on the
    // account lowers the depth limits of a search. The first game spends
    // time; START clears the account, so the second game searches as deep
    // as the same game in a fresh process, where an account carried over
    // from the first game would have lowered it.
    const std::string opening = "START 20\r\nTURN 9,9\r\n";
    const std::string secondTurn = "TURN 11,11\r\n";

    Exchange("INFO timeout_turn 5000\r\nINFO timeout_match 1\r\n" + opening, 1);
    ASSERT_EQ(game.timeUsed, 0);
    Exchange(secondTurn, 1); // the clock moves while the engine searches
    const int32_t firstGame = game.timeUsed;
    ASSERT_GT(firstGame, 0);
    // The first game's account does lower a search's depth.
    Exchange(secondTurn); // a frozen clock
    const uint64_t loweredNodes = searchStats.lastNodeCount;
    EXPECT_EQ(game.timeUsed, firstGame) << "a search on a frozen clock adds nothing";

    Exchange(opening);
    EXPECT_EQ(game.timeUsed, 0) << "START clears the account";
    Exchange(secondTurn);
    const uint64_t secondGameNodes = searchStats.lastNodeCount;

    StartUp();
    Exchange("INFO timeout_turn 5000\r\nINFO timeout_match 1\r\n" + opening);
    Exchange(secondTurn);
    EXPECT_EQ(secondGameNodes, searchStats.lastNodeCount);
    EXPECT_LT(loweredNodes, secondGameNodes);
}

// The manager's time left shortens the turn when it is the shorter limit: a
// value below zero times out every interior node at once, as a negative turn
// limit does, and START forgets it again.
TEST_F(Decision, TimeLeftCutsTheSearchUntilTheNextStart) {
    const std::string position = "BOARD\r\n10,10,2\r\n11,11,1\r\n9,9,2\r\n11,9,1\r\nDONE\r\n";
    const auto nodesOf = [&](const std::string& setup, uint32_t tickStep) {
        StartUp();
        Exchange(setup + position, tickStep);
        return searchStats.lastNodeCount;
    };
    const std::string game5000 = "START 20\r\nINFO timeout_turn 5000\r\n";
    const uint64_t full = nodesOf(game5000, 1);
    const uint64_t cutAtOnce = nodesOf(game5000 + "INFO time_left -1\r\n", 1);
    EXPECT_EQ(cutAtOnce, 1u + static_cast<uint64_t>(MoveCount(rootMoves)))
        << "the root and its children alone";
    EXPECT_EQ(cutAtOnce, nodesOf("START 20\r\nINFO timeout_turn -1\r\n", 1));

    const struct {
        const char* timeLeft;
        bool cut;
    } cases[] = {
        {"-1", true},
        {"40", true},         // 32 ms; the clock moves 1 ms a reading
        {"5000", false},      // as long as the turn: nothing changes
        {"10000", false},     // longer than the turn
        {"2147483647", false} // no limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        const uint64_t nodes = nodesOf(game5000 + "INFO time_left " + c.timeLeft + "\r\n", 1);
        if (c.cut)
            EXPECT_LT(nodes, full);
        else
            EXPECT_EQ(nodes, full);
        // The same position in a new game after START: the full search.
        StartUp();
        Exchange(game5000 + "INFO time_left " + c.timeLeft + "\r\nSTART 20\r\n" + position, 1);
        EXPECT_EQ(searchStats.lastNodeCount, full);
    }
    EXPECT_GT(nodesOf(game5000 + "INFO time_left 40\r\n", 1), cutAtOnce) << "cut later";
}

// ------------------------------------------------------------- node counts

TEST_F(Decision, EveryDecisionCountsTheNodesOfItsSearch) {
    // The position after an opening pair; the decision's count equals that of
    // the same root search made directly, and the counts of successive
    // decisions add up.
    Board position = DrawnBoard(9, 9, R"(
        X . .
        . O .
        . . O)");
    gameBoard = position;
    game.moveCount = 5;
    game.turnTimeout = 5000;
    game.matchTimeout = 10000000;
    game.lastOpponentMove = Cell(11, 11);
    SearchContext direct = ContextFromGame(game);
    MoveList rootList(1);
    MinMax(direct, game.lastOpponentMove, CellOpponent, position, 0, -SearchInfinity,
           SearchInfinity, rootList, RootDepthLimit);

    DecideMove(gameBoard, game);
    EXPECT_EQ(searchStats.lastNodeCount, direct.nodeCount);
    const uint64_t first = searchStats.lastNodeCount;
    gameBoard[10][12] = CellOpponent;
    game.lastOpponentMove = Cell(10, 12);
    ++game.moveCount;
    DecideMove(gameBoard, game);
    EXPECT_GT(searchStats.lastNodeCount, 1u);
    EXPECT_EQ(searchStats.totalNodeCount, first + searchStats.lastNodeCount);
}

} // namespace

} // namespace classic
