#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../common/regex_checks.h"
#include "classic/board.h"
#include "classic/commands.h"
#include "classic/game_record.h"
#include "classic/patterns.h"
#include "classic/protocol.h"
#include "common/platform.h"
#include "common/scripted.h"

namespace classic {

namespace {

using namespace std::string_literals;

const std::string about = std::string(AboutReply) + "\r\n";

TEST(Field, SplitsAtEverySeparator) {
    const struct {
        std::string_view text;
        char separator;
        int32_t n;
        std::string_view field;
    } cases[] = {
        {"TURN 10,10", ' ', 1, "TURN"},
        {"TURN 10,10", ' ', 2, "10,10"},
        {"TURN 10,10", ' ', 3, ""},
        {"TURN  10,10", ' ', 2, ""},
        {"TURN  10,10", ' ', 3, "10,10"},
        {"INFO timeout_turn 900", ' ', 3, "900"},
        {"3,4,1", ',', 1, "3"},
        {"3,4,1", ',', 3, "1"},
        {"3,4,1", ',', 4, ""},
        {"a,,b", ',', 2, ""},
        {"a,,b", ',', 3, "b"},
        {",x", ',', 1, ""},
        {"x,", ',', 2, ""},
        {"", ',', 1, ""},
        {"", ',', 2, ""},
        {"no separator", ',', 1, "no separator"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Field(c.text, c.separator, c.n), c.field)
            << "field " << c.n << " of \"" << c.text << "\"";
}

TEST(ReadNumber, ReadsTheProtocolsNumbers) {
    const struct {
        std::string_view text;
        int64_t value;
    } cases[] = {
        {"42", 42},
        {"0", 0},
        {"007", 7},
        {"  \t 42", 42},
        {"+42", 42},
        {"-42", -42},
        {"\t-7x", -7},
        {"12ab", 12},
        {"5 6", 5},
        {"$ff", 255},
        {"$FF", 255},
        {"$1g", 1},
        {"-$10", -16},
        {" $10", 16},
        {"%101", 5},
        {"%1012", 5},
        {"-%11", -3},
        {"0x10", 0},
        // No digits read as 0.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {"$", 0},
        {"%", 0},
        {"$-1", 0},
        {"- 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"$+1", 0},
        {"\x80"
         "5",
         0},
        // 64 bits, and more digits than that wrap around modulo 2^64.
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", INT64_MIN},
        {"18446744073709551615", -1},
        {"18446744073709551616", 0},
        {"18446744073709551619", 3},
        {"123456789012345678901234567890", -4362896299872285998},
        {"-123456789012345678901234567890", 4362896299872285998},
        {"999999999999999914331508572164", 5076858601813835780},
        {"$FFFFFFFFFFFFFFFFFF", -1},
        {"$123456789ABCDEF0123", 0x456789ABCDEF0123},
        {"%11111111111111111111111111111111111111111111111111111111111111111", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.value) << "\"" << c.text << "\"";
}

class Protocol : public ::testing::Test {
protected:
    void SetUp() override { StartUp(); }

    // Runs the loop over the input, one read per chunk. The clock advances by a
    // millisecond on every reading so that a search always comes to an end.
    std::string Converse(std::vector<std::string> chunks, uint32_t tickStep = 1) {
        PlatformUseScriptChunks(std::move(chunks));
        scripted.tickStep = tickStep;
        exitCode = ProtocolLoop();
        return PlatformScriptOutput();
    }
    std::string Converse(const std::string& input) {
        return Converse(std::vector<std::string>{input});
    }

    // True when the text is one move "x,y" CR LF on the playing area.
    static bool IsMoveLine(const std::string& text, int32_t& x, int32_t& y) {
        int consumed = 0;
        if (std::sscanf(text.c_str(), "%d,%d\r\n%n", &x, &y, &consumed) != 2)
            return false;
        return static_cast<size_t>(consumed) == text.size() &&
               text == std::to_string(x) + "," + std::to_string(y) + "\r\n" && x >= 0 && x <= 19 &&
               y >= 0 && y <= 19;
    }

    // Every ring cell holds CellEdge and every margin cell CellEmpty: no
    // command wrote outside the playing area.
    static void ExpectOnlyPlayingAreaWritten() {
        Board reference{};
        ResetBoard(reference);
        for (int i = 0; i < BoardCells; ++i)
            for (int j = 0; j < BoardCells; ++j)
                if (!InPlayingArea(i, j)) {
                    ASSERT_EQ(gameBoard[i][j], reference[i][j]) << "cell " << i << "," << j;
                }
    }

    static int CountStones(int32_t code) {
        int n = 0;
        for (int i = PlayFirst; i <= PlayLast; ++i)
            for (int j = PlayFirst; j <= PlayLast; ++j)
                n += gameBoard[i][j] == code;
        return n;
    }

    int32_t exitCode = -1;
};

// Exchanges whose replies are fixed, each in a fresh process.
TEST_F(Protocol, AnswersEachCommand) {
    const struct {
        const char* name;
        std::vector<std::string> input;
        std::string output;
    } cases[] = {
        {"START 20", {"START 20\r\nEND\r\n"}, "OK\r\n"},
        {"START without a size", {"START\r\n"}, "OK\r\n"},
        {"STARTING acts as START", {"STARTING\r\n"}, "OK\r\n"},
        {"STAR is a whole key", {"STAR\r\n"}, "OK\r\n"},
        {"lower-case start", {"start 20\r\n"}, "UNKNOWN\r\n"},
        {"RESTART", {"RESTART\r\n"}, "UNKNOWN\r\n"},
        {"STA is too short", {"STA\r\n"}, "UNKNOWN\r\n"},
        {"END stops reading", {"END\r\nABOUT\r\nSTART 20\r\n"}, ""},
        {"END variants",
         {"END \r\nENDS\r\nend\r\nEN\r\nEND\r\n"},
         "UNKNOWN\r\nUNKNOWN\r\nUNKNOWN\r\nUNKNOWN\r\n"},
        {"END as the final line without an end", {"ABOUT\r\nEND"}, about},
        {"ABOUT", {"ABOUT\r\n"}, about},
        {"ABOUT with more letters", {"ABOUTNESS\r\n"}, about},
        {"empty line outside board mode", {"\r\n"}, "UNKNOWN\r\n"},
        {"BEGIN", {"START 20\r\nBEGIN\r\n"}, "OK\r\n10,10\r\n"},
        {"INFO writes nothing", {"INFO timeout_turn 900\r\nINFO\r\nINFO max_memory 1\r\n"}, ""},
        {"BOARD and stone lines write nothing",
         {"START 20\r\nBOARD\r\n3,4,1\r\nXYZ\r\n"},
         "OK\r\n"},
        {"TURN 10,10 is answered diagonally", {"START 20\r\nTURN 10,10\r\n"}, "OK\r\n9,9\r\n"},
        {"TURN with two spaces plays at 0,0", {"START 20\r\nTURN  10,10\r\n"}, "OK\r\n1,1\r\n"},
        {"DONE without BOARD asks for a move", {"START 20\r\nDONE\r\n"}, "OK\r\n10,10\r\n"},
        {"empty BOARD then DONE", {"START 20\r\nBOARD\r\nDONE\r\n"}, "OK\r\n10,10\r\n"},
        {"two commands in one read, CR LF then LF", {"START 20\r\nABOUT\n"}, "OK\r\n" + about},
        {"a line in several pieces", {"STA", "RT 2", "0\r", "\nABO", "UT\r\n"}, "OK\r\n" + about},
        {"CR LF split over two reads", {"START 20\r", "\n", "ABOUT\r", "\n"}, "OK\r\n" + about},
        {"end of input with a pending line", {"START 20\r\nABOUT"}, "OK\r\n" + about},
        {"end of input right after a line", {"START 20\r\n"}, "OK\r\n"},
        {"no input at all", {}, ""},
        {"an empty read", {"", "ABOUT\n", ""}, about},
        {"NUL bytes", {"\0\0\0\r\nEND\0\r\n"s}, "UNKNOWN\r\nUNKNOWN\r\n"},
        {"binary bytes", {"\xff\xfe\x01\x7f\x80\n\x1b[2J\n"s}, "UNKNOWN\r\nUNKNOWN\r\n"},
        {"a NUL ends a number", {"START 20\r\nTURN 9\0,9\r\n"s}, "OK\r\n10,10\r\n"},
        {"the end-of-input character is no command", {"\x04\r\n"}, "UNKNOWN\r\n"},
    };
    for (const auto& c : cases) {
        StartUp();
        EXPECT_EQ(Converse(c.input), c.output) << c.name;
        EXPECT_EQ(exitCode, 0) << c.name;
    }
}

// The command table, which the fuzz target, the bench and the transcript
// checker read, says what the loop does with each word: sent after START,
// each word is found under its own entry and answered in its reply form.
TEST_F(Protocol, TheCommandTableSaysWhatEachWordDoes) {
    const std::string move = "[0-9]+,[0-9]+\r\n";
    for (const Command& command : Commands) {
        const std::string word(command.word);
        EXPECT_EQ(FindCommand(word), &command) << word;
        EXPECT_EQ(&CommandOf(command.id), &command) << word;
        StartUp();
        const std::string output = Converse({"START 20\r\n" + word + "\r\n"});
        ASSERT_EQ(output.substr(0, 4), "OK\r\n") << word;
        const std::string reply = output.substr(4);
        switch (command.reply) {
            case ReplyForm::None: EXPECT_EQ(reply, "") << word; break;
            case ReplyForm::Ok: EXPECT_EQ(reply, "OK\r\n") << word; break;
            case ReplyForm::OpeningMove: EXPECT_EQ(reply, "10,10\r\n") << word; break;
            case ReplyForm::Move: EXPECT_TRUE(RegexMatch(reply, move)) << word; break;
            case ReplyForm::About: EXPECT_EQ(reply, about) << word; break;
        }
        EXPECT_EQ(command.asksMove,
                  command.reply == ReplyForm::Move || command.reply == ReplyForm::OpeningMove)
            << word;
        EXPECT_EQ(game.boardMode, command.block == BlockRole::Opens ? 1 : 0) << word;
    }
    EXPECT_EQ(FindCommand("STA"), nullptr);
    EXPECT_EQ(FindCommand("END "), nullptr);
    EXPECT_EQ(FindCommand("3,4,1"), nullptr);
}

TEST_F(Protocol, FreshProcessHasNoRingAndAZeroGameRecord) {
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.turnTimeout, 0);
    EXPECT_EQ(game.matchTimeout, 0);
    EXPECT_EQ(game.timeUsed, 0);
    EXPECT_EQ(game.boardMode, 0);
    EXPECT_EQ(game.lastOpponentMove.x, 0);
    EXPECT_EQ(game.lastOpponentMove.y, 0);
    EXPECT_EQ(gameBoard, Board{});
    EXPECT_EQ(templateCount, 176);
}

TEST_F(Protocol, StartLaysTheBoardClearsTheGamesClocksAndKeepsTheRest) {
    gameBoard[5][5] = CellOwn;
    game.moveCount = 17;
    game.timeUsed = 1234;
    game.timeLeft = 50;
    game.timeLeftKept = 1;
    game.turnTimeout = 700;
    game.matchTimeout = 9000;
    game.boardMode = 1;
    game.lastOpponentMove.x = 5;
    game.lastOpponentMove.y = 6;
    EXPECT_EQ(Converse("START 20\r\n"), "OK\r\n");
    Board reset{};
    ResetBoard(reset);
    EXPECT_EQ(gameBoard, reset);
    EXPECT_EQ(game.moveCount, 1);
    EXPECT_EQ(game.timeUsed, 0) << "the match account belongs to one game";
    EXPECT_EQ(game.timeLeftKept, 0) << "and so does the time left";
    EXPECT_EQ(game.turnTimeout, 700);
    EXPECT_EQ(game.matchTimeout, 9000);
    EXPECT_EQ(game.boardMode, 1);
    EXPECT_EQ(game.lastOpponentMove.x, 5);
    EXPECT_EQ(game.lastOpponentMove.y, 6);
}

// A size after START other than 20 is refused with a text that names 20; the
// number is read as INFO reads its values, and an empty field is no size.
// Either way the new game is laid on the 20 x 20 board.
TEST_F(Protocol, StartRefusesEveryBoardButTwentyAndLaysTheGameAnyway) {
    const std::string refused = std::string(UnplayableSizeReply) + "\r\n";
    const struct {
        const char* line;
        bool playable;
    } cases[] = {
        {"START", true},        {"STARTING", true},         {"START 20", true},
        {"START 020", true},    {"START 20 20", true},      {"START +20", true},
        {"START $14", true},    {"START 4294967316", true}, // 20 in its low 32 bits
        {"START  15", true},                                // two spaces: the size field is empty
        {"START 20,20", true},                              // the number ends at the comma
        {"START 15", false},    {"START 15 15", false},     {"START 19", false},
        {"START abc", false},   {"START -20", false},       {"START 0", false},
        {"STARTING 15", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StartUp();
        game.moveCount = 9;
        gameBoard[5][5] = CellOpponent;
        EXPECT_EQ(Converse(std::string(c.line) + "\r\n"), c.playable ? "OK\r\n" : refused);
        Board reset{};
        ResetBoard(reset);
        EXPECT_EQ(gameBoard, reset);
        EXPECT_EQ(game.moveCount, 1);
    }
    // A manager that reads no reply plays on the 20 x 20 board.
    StartUp();
    EXPECT_EQ(Converse("START 15\r\nTURN 19,19\r\n"), refused + "18,18\r\n");
    EXPECT_EQ(gameBoard[20][20], CellOpponent);
    EXPECT_EQ(gameBoard[19][19], CellOwn);
}

TEST_F(Protocol, BeginPlaysTheCentreAndPausesAfterTheReply) {
    EXPECT_EQ(Converse({"START 20\r\nBEGIN\r\n"}, 0), "OK\r\n10,10\r\n");
    EXPECT_EQ(gameBoard[11][11], CellOwn);
    EXPECT_EQ(game.moveCount, 2);
    EXPECT_EQ(scripted.tick, 100u);
}

// The pause after BEGIN never delays a command that is already waiting, in
// the same read or in a later one: the next move's time runs from when the
// manager sent it.
TEST_F(Protocol, ThePauseAfterBeginGivesWayToWaitingInput) {
    const std::vector<std::vector<std::string>> scripts = {
        {"START 20\r\nBEGIN\r\nTURN 11,10\r\n"},
        {"START 20\r\nBEGIN\r\n", "TURN 11,10\r\n"},
    };
    for (const auto& chunks : scripts) {
        StartUp();
        PlatformUseScriptChunks(chunks);
        EXPECT_EQ(ProtocolLoop(), 0);
        EXPECT_EQ(game.turnStartTick, 0u) << chunks.size() << " reads";
    }
}

TEST_F(Protocol, TurnPlacesTheOpponentsStoneAndAsksForAMove) {
    PlatformUseScript("START 20\r\nTURN 10,10\r\n");
    scripted.tick = 5000;
    ProtocolLoop();
    EXPECT_EQ(PlatformScriptOutput(), "OK\r\n9,9\r\n");
    EXPECT_EQ(gameBoard[11][11], CellOpponent);
    EXPECT_EQ(gameBoard[10][10], CellOwn);
    EXPECT_EQ(game.lastOpponentMove.x, 11);
    EXPECT_EQ(game.lastOpponentMove.y, 11);
    EXPECT_EQ(game.moveCount, 2);
    EXPECT_EQ(game.turnStartTick, 5000u);
}

TEST_F(Protocol, TurnWithoutAMoveFieldPlaysAtTheFirstCell) {
    for (const char* line : {"TURN  10,10", "TURN", "TURN ", "TURN x,y"}) {
        StartUp();
        EXPECT_EQ(Converse("START 20\r\n"s + line + "\r\n"), "OK\r\n1,1\r\n") << line;
        EXPECT_EQ(gameBoard[1][1], CellOpponent) << line;
        EXPECT_EQ(CountStones(CellOpponent), 1) << line;
    }
}

// A coordinate becomes a board index as the number read plus one, kept to its
// low 32 bits. Indices outside 1..20 write no cell and leave the last opponent
// move alone; the command runs on otherwise.
TEST_F(Protocol, TurnCoordinatesOnAndOffTheBoard) {
    const struct {
        const char* move;
        int32_t x, y; // 0 when the move names no playing cell
    } cases[] = {
        {"10,10", 11, 11},
        {"0,0", 1, 1},
        {"19,19", 20, 20},
        {"19,0", 20, 1},
        {"0,19", 1, 20},
        {"$A,%101", 11, 6},
        {"+3,-0", 4, 1},
        {"3,\t4", 4, 5},
        {"3", 4, 1},
        {",", 1, 1},
        {"3,4,5", 4, 5},
        {"4294967299,4294967299", 4, 4},
        {"18446744073709551619,2", 4, 3},
        {"-4294967295,2", 2, 3},
        {"999999999999999914331508572164,999999999999999914331508572166", 5, 7},
        {"-1,5", 0, 0},
        {"5,-1", 0, 0},
        {"20,5", 0, 0},
        {"5,20", 0, 0},
        {"20,20", 0, 0},
        {"-2,-2", 0, 0},
        {"25,25", 0, 0},
        {"4294967295,5", 0, 0},
        {"2147483647,3", 0, 0},
        {"-2147483649,3", 0, 0},
        {"18446744073709551615,3", 0, 0},
        {"123456789012345678901234567890,1", 0, 0},
    };
    for (const auto& c : cases) {
        StartUp();
        game.lastOpponentMove.x = 7;
        game.lastOpponentMove.y = 7;
        const std::string output = Converse("START 20\r\nTURN "s + c.move + "\r\n");
        SCOPED_TRACE(c.move);
        ExpectOnlyPlayingAreaWritten();
        EXPECT_EQ(game.moveCount, 2);
        ASSERT_EQ(output.substr(0, 4), "OK\r\n");
        int32_t rx = -1;
        int32_t ry = -1;
        EXPECT_TRUE(IsMoveLine(output.substr(4), rx, ry)) << output;
        if (c.x != 0) {
            EXPECT_EQ(gameBoard[c.x][c.y], CellOpponent);
            EXPECT_EQ(CountStones(CellOpponent), 1);
            EXPECT_EQ(game.lastOpponentMove.x, c.x);
            EXPECT_EQ(game.lastOpponentMove.y, c.y);
        } else {
            EXPECT_EQ(CountStones(CellOpponent), 0);
            EXPECT_EQ(game.lastOpponentMove.x, 7);
            EXPECT_EQ(game.lastOpponentMove.y, 7);
            // No stone to answer and none on the board: the centre.
            EXPECT_EQ(output, "OK\r\n10,10\r\n");
        }
    }
}

TEST_F(Protocol, InfoSetsTheTimeLimits) {
    const struct {
        const char* line;
        int32_t turnTimeout;
        int32_t matchTimeout;
    } cases[] = {
        {"INFO timeout_turn 900", 900, 0},
        {"INFO timeout_turn 0", 0, 0},
        {"INFO timeout_match 0", 0, 10000000},
        {"INFO timeout_match 180000", 0, 180000},
        {"INFO timeout_match", 0, 10000000},
        {"INFO timeout_match 4294967296", 0, 10000000},
        {"INFO timeout_turn 4294968196", 900, 0},
        {"INFO timeout_turn -5", -5, 0},
        {"INFO timeout_turn 123456789012345678901234567890", 1312754386, 0},
        {"INFO timeout_match 999999999999999914331508572160", 0, 10000000},
        {"INFO timeout_turn $384", 900, 0},
        {"INFO timeout_turn \t900", 900, 0},
        {"INFO timeout_turn 900 1000", 900, 0},
        {"INFO timeout_turn  900", 0, 0},
        {"INFO  timeout_turn 900", 0, 0},
        {"INFO timeout_turn\t900", 0, 0},
        {"INFO Timeout_turn 900", 0, 0},
        {"INFO timeout_turns 900", 0, 0},
        {"INFO max_memory 83886080", 0, 0},
        {"INFO game_type 1", 0, 0},
        {"INFO", 0, 0},
    };
    for (const auto& c : cases) {
        StartUp();
        EXPECT_EQ(Converse("START 20\r\n"s + c.line + "\r\n"), "OK\r\n") << c.line;
        EXPECT_EQ(game.turnTimeout, c.turnTimeout) << c.line;
        EXPECT_EQ(game.matchTimeout, c.matchTimeout) << c.line;
    }
}

// The time left is kept as INFO reads its values, until the next START;
// the turn and match limits stay as they are.
TEST_F(Protocol, InfoTimeLeftIsKeptUntilTheNextStart) {
    const struct {
        const char* line;
        int32_t kept; // 0: nothing kept
        int32_t timeLeft;
    } cases[] = {
        {"INFO time_left 900", 1, 900},        {"INFO time_left 0", 1, 0},
        {"INFO time_left -5", 1, -5},          {"INFO time_left 2147483647", 1, 2147483647},
        {"INFO time_left 4294968196", 1, 900}, {"INFO time_left", 1, 0},
        {"INFO time_left $384", 1, 900},       {"INFO time_left  900", 1, 0},
        {"INFO Time_left 900", 0, 0},          {"INFO time_lefts 900", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StartUp();
        EXPECT_EQ(Converse("START 20\r\nINFO timeout_turn 5000\r\n"s + c.line + "\r\n"), "OK\r\n");
        EXPECT_EQ(game.timeLeftKept, c.kept);
        EXPECT_EQ(game.timeLeft, c.timeLeft);
        EXPECT_EQ(game.turnTimeout, 5000);
        EXPECT_EQ(game.matchTimeout, 0);
    }
    StartUp();
    Converse("START 20\r\nINFO time_left 900\r\nINFO time_left 40\r\n");
    EXPECT_EQ(game.timeLeft, 40) << "the last word holds";
    Converse("START 20\r\n");
    EXPECT_EQ(game.timeLeftKept, 0);
}
// One stone line after BOARD: which cell it writes, and whether it counts.
TEST_F(Protocol, StoneLinesByOwner) {
    const struct {
        std::string line;
        int32_t x, y, code; // the cell written, code 0 when none
        int32_t counted;    // 1 when the line adds to the move count
    } cases[] = {
        {"3,4,1", 4, 5, CellOwn, 1},
        {"5,6,2", 6, 7, CellOpponent, 1},
        {"7,8,3", 0, 0, 0, 0},
        {"7,8,0", 0, 0, 0, 0},
        {"7,8,-2", 0, 0, 0, 0},
        {"7,8", 0, 0, 0, 0},
        {"7,8,", 0, 0, 0, 0},
        {"7,8,x", 0, 0, 0, 0},
        {"XYZ", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"7,8,$2", 8, 9, CellOpponent, 1},
        {"7,8, 2", 8, 9, CellOpponent, 1},
        {"7,8,2junk", 8, 9, CellOpponent, 1},
        {"7,8,4294967298", 8, 9, CellOpponent, 1},
        {"7,8,1,9", 8, 9, CellOwn, 1},
        {"7,8,1\0"s, 8, 9, CellOwn, 1},
        {",,1", 1, 1, CellOwn, 1},
        {"-1,8,2", 0, 0, 0, 1},
        {"7,20,1", 0, 0, 0, 1},
        {"4294967295,4294967295,2", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        StartUp();
        game.lastOpponentMove.x = 9;
        game.lastOpponentMove.y = 9;
        EXPECT_EQ(Converse("START 20\r\nBOARD\r\n" + c.line + "\r\n"), "OK\r\n") << c.line;
        SCOPED_TRACE(c.line);
        ExpectOnlyPlayingAreaWritten();
        EXPECT_EQ(game.moveCount, 1 + c.counted);
        EXPECT_EQ(CountStones(CellOwn) + CountStones(CellOpponent), c.code != 0 ? 1 : 0);
        if (c.code != 0) {
            EXPECT_EQ(gameBoard[c.x][c.y], c.code);
        }
        const bool recorded = c.code == CellOpponent;
        EXPECT_EQ(game.lastOpponentMove.x, recorded ? c.x : 9);
        EXPECT_EQ(game.lastOpponentMove.y, recorded ? c.y : 9);
    }
}

TEST_F(Protocol, BoardBlockSetsUpAPositionAndDoneAsksForAMove) {
    const std::string output = Converse("START 20\r\nBOARD\r\n3,4,1\r\n5,6,2\r\n7,8,3\r\nDONE\r\n");
    ASSERT_EQ(output.substr(0, 4), "OK\r\n");
    int32_t x = -1;
    int32_t y = -1;
    ASSERT_TRUE(IsMoveLine(output.substr(4), x, y)) << output;
    EXPECT_EQ(gameBoard[4][5], CellOwn);
    EXPECT_EQ(gameBoard[6][7], CellOpponent);
    EXPECT_EQ(gameBoard[8][9], CellEmpty);
    EXPECT_EQ(game.lastOpponentMove.x, 6);
    EXPECT_EQ(game.lastOpponentMove.y, 7);
    EXPECT_EQ(game.boardMode, 0);
    // 1 after START, 2 stones, 1 for DONE, and the engine's own stone.
    EXPECT_EQ(game.moveCount, 5);
    EXPECT_NE(x + 1 == 4 && y + 1 == 5, true);
    EXPECT_NE(x + 1 == 6 && y + 1 == 7, true);
    EXPECT_EQ(gameBoard[x + 1][y + 1], CellOwn);
    EXPECT_EQ(CountStones(CellOwn), 2);
    EXPECT_EQ(CountStones(CellOpponent), 1);
}

TEST_F(Protocol, LastOpponentStoneListedIsTheLastOpponentMove) {
    EXPECT_EQ(Converse("START 20\r\nBOARD\r\n2,2,2\r\n15,3,2\r\n9,9,1\r\nDONE\r\n").substr(0, 4),
              "OK\r\n");
    EXPECT_EQ(game.lastOpponentMove.x, 16);
    EXPECT_EQ(game.lastOpponentMove.y, 4);
}

// An empty board block gives no stone to answer: the engine opens at the
// centre, in a fresh process as after a game whose last opponent stone the
// new board no longer holds. The record itself is kept.
TEST_F(Protocol, EmptyBoardThenDoneOpensAtTheCentre) {
    EXPECT_EQ(Converse("START 20\r\nBOARD\r\nDONE\r\n"), "OK\r\n10,10\r\n");
    EXPECT_EQ(game.moveCount, 2);
    EXPECT_EQ(gameBoard[11][11], CellOwn);
    EXPECT_EQ(CountStones(CellOwn), 1);

    StartUp();
    EXPECT_EQ(Converse("START 20\r\nTURN 15,3\r\nSTART 20\r\nBOARD\r\nDONE\r\n"),
              "OK\r\n14,4\r\nOK\r\n10,10\r\n");
    EXPECT_EQ(game.lastOpponentMove.x, 16);
    EXPECT_EQ(game.lastOpponentMove.y, 4);
    EXPECT_EQ(CountStones(CellOpponent), 0);
    EXPECT_EQ(CountStones(CellOwn), 1);
}

// In board mode every key works as usual and leaves board mode; only lines
// that match no key are stone lines.
TEST_F(Protocol, CommandsInsideBoardMode) {
    const std::string output = Converse("START 20\r\nBOARD\r\nABOUT\r\n\r\nINFO timeout_turn 5\r\n"
                                        "TURN 10,10\r\nSTART 20\r\nXYZ\r\nBOARD\r\nDONE\r\n\r\n");
    EXPECT_EQ(output, "OK\r\n" + about + "9,9\r\nOK\r\n10,10\r\nUNKNOWN\r\n");
    EXPECT_EQ(game.turnTimeout, 5);
    EXPECT_EQ(game.boardMode, 0);
    // The second START cleared the first game's stones; XYZ placed none.
    EXPECT_EQ(CountStones(CellOpponent), 0);
    EXPECT_EQ(CountStones(CellOwn), 1);
}

TEST_F(Protocol, StartClearsTheTimeUsedInTheGameBefore) {
    const std::string output = Converse("START 20\r\nBEGIN\r\nTURN 10,11\r\n");
    ASSERT_EQ(output.substr(0, 11), "OK\r\n10,10\r\n");
    EXPECT_GT(game.timeUsed, 0);
    Converse("START 20\r\n");
    EXPECT_EQ(game.timeUsed, 0);
    EXPECT_EQ(game.moveCount, 1);
}

// Memory and work stay bounded on a line of megabytes: the command at its
// start is still read, and the lines after it are handled.
TEST_F(Protocol, LinesOfSeveralMegabytes) {
    const std::string junk(4 << 20, 'j');
    EXPECT_EQ(Converse({"START 20\r\nTURN 4,4 " + junk + "\r\n" + junk + "\nABOUT\r\n"}),
              "OK\r\n5,5\r\nUNKNOWN\r\n" + about);
    EXPECT_EQ(gameBoard[5][5], CellOpponent);
    std::vector<std::string> chunks{"START 20\r\nBOARD\r\n3,4,1"};
    for (int i = 0; i < 1024; ++i)
        chunks.push_back(std::string(4096, '9'));
    chunks.push_back("\r\n5,6,2\r\nDONE");
    StartUp();
    const std::string output = Converse(chunks);
    ASSERT_EQ(output.substr(0, 4), "OK\r\n");
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_TRUE(IsMoveLine(output.substr(4), x, y)) << output;
    // "3,4,1999...": the owner field is read as a huge number (low bits -1), not
    // as 1, so the line places nothing; the one own stone is the reply.
    EXPECT_EQ(gameBoard[6][7], CellOpponent);
    EXPECT_EQ(CountStones(CellOwn), 1);
    EXPECT_EQ(gameBoard[x + 1][y + 1], CellOwn);
    EXPECT_EQ(game.moveCount, 4);
}

} // namespace

} // namespace classic
