// Plus's protocol from strings on the scripted platform: a transcript per
// command, the errors, and the MESSAGE line that comes before each move.
#include <gtest/gtest.h>

#include <sstream>

#include "plus_fixtures.h"

namespace plus {
namespace {

// Runs the whole input and returns what the engine wrote.
std::string Converse(std::string_view input, int* exitCode = nullptr) {
    FreshStart(input);
    const int code = ProtocolLoop();
    if (exitCode != nullptr)
        *exitCode = code;
    return PlatformScriptOutput();
}

// The output with each MESSAGE line's text replaced by "*".
std::string WithoutMessages(const std::string& output) {
    std::string result;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find("\r\n", at);
        end = end == std::string::npos ? output.size() : end + 2;
        const std::string line = output.substr(at, end - at);
        result += line.rfind("MESSAGE ", 0) == 0 ? "MESSAGE *\r\n" : line;
        at = end;
    }
    return result;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool IsMove(const std::string& s) {
    const size_t comma = s.find(',');
    return comma != std::string::npos && AllDigits(s.substr(0, comma)) &&
           AllDigits(s.substr(comma + 1));
}

// "MESSAGE depth D-S ev V n N n/s R tm T pv x,y ...": the depth, or "" when
// the line is not of that form.
std::string MessageDepth(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    size_t i = 0;
    auto take = [&](const char* word) { return i < w.size() && w[i++] == word; };
    if (!take("MESSAGE") || !take("depth") || i >= w.size())
        return "";
    const std::string depths = w[i++];
    const size_t dash = depths.find('-');
    if (dash == std::string::npos || !AllDigits(depths.substr(0, dash)) ||
        !AllDigits(depths.substr(dash + 1)) || !take("ev") || i >= w.size())
        return "";
    if (w[i] == "win" || w[i] == "loss") {
        ++i;
        if (!take("in") || i >= w.size() || !AllDigits(w[i++]))
            return "";
    } else {
        const std::string v = w[i][0] == '-' ? w[i].substr(1) : w[i];
        ++i;
        if (!AllDigits(v))
            return "";
    }
    for (const char* key : {"n", "n/s", "tm"})
        if (!take(key) || i >= w.size() || !AllDigits(w[i++]))
            return "";
    if (!take("pv") || i >= w.size())
        return "";
    for (; i < w.size(); ++i)
        if (!IsMove(w[i]))
            return "";
    return depths.substr(0, dash);
}

TEST(PlusProtocol, Transcripts) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"about", "ABOUT\r\n",
         "name=\"Zelvora Plus\", version=\"1.0\", author=\"Vennick\", country=\"Corvenia\"\r\n"},
        {"start", "START 20\r\nSTART 15\r\nSTART 5\r\n", "OK\r\nOK\r\nOK\r\n"},
        {"start refused", "START 4\r\nSTART 21\r\nSTART x\r\n",
         "ERROR unsupported board size, square boards of 5 to 20 are supported, 20 among them\r\n"
         "ERROR unsupported board size, square boards of 5 to 20 are supported, 20 among them\r\n"
         "ERROR START needs a board size, as 20\r\n"},
        {"begin at the centre", "START 20\r\nINFO max_depth 2\r\nBEGIN\r\n",
         "OK\r\nMESSAGE *\r\n10,10\r\n"},
        {"begin on 15", "START 15\r\nINFO max_depth 2\r\nBEGIN\r\n", "OK\r\nMESSAGE *\r\n7,7\r\n"},
        {"info is silent",
         "INFO timeout_turn 1000\r\nINFO timeout_match 0\r\nINFO time_left 5000\r\n"
         "INFO max_memory 83886080\r\nINFO rule 0\r\nINFO game_type 1\r\nINFO folder x\r\n"
         "INFO\r\nINFO max_node\r\n",
         ""},
        {"a four is blocked",
         "START 20\r\nINFO max_depth 3\r\nBOARD\r\n5,5,2\r\n6,5,2\r\n7,5,2\r\n"
         "8,5,2\r\n4,5,1\r\n10,10,1\r\n12,12,1\r\nDONE\r\n",
         "OK\r\nMESSAGE *\r\n9,5\r\n"},
        {"turn", "START 20\r\nINFO max_depth 2\r\nTURN 0,0\r\nTURN 0,0\r\nTURN 20,1\r\nTURN 1\r\n",
         "OK\r\nMESSAGE *\r\n1,1\r\nERROR TURN 0,0: the cell is taken\r\n"
         "ERROR TURN needs a cell x,y of the 20x20 board, got \"20,1\"\r\n"
         "ERROR TURN needs a cell x,y of the 20x20 board, got \"1\"\r\n"},
        {"board marks", "START 15\r\nINFO max_depth 2\r\nBOARD\r\n7,7,3\r\nDONE\r\n",
         "OK\r\nMESSAGE *\r\n7,7\r\n"},
        {"bad board", "START 15\r\nBOARD\r\n7,7,4\r\nDONE\r\nBOARD\r\n1,1,1\r\n1,1,2\r\nDONE\r\n",
         "OK\r\nERROR bad board: owner 4 at 7,7: 1, 2 or 3 expected\r\n"
         "ERROR bad board: two stones at 1,1\r\n"},
        {"restart", "START 20\r\nINFO max_depth 2\r\nBEGIN\r\nRESTART\r\nBEGIN\r\n",
         "OK\r\nMESSAGE *\r\n10,10\r\nOK\r\nMESSAGE *\r\n10,10\r\n"},
        {"before start", "BEGIN\r\nRESTART\r\nTURN 1,1\r\n",
         "ERROR no game started: send START first\r\nERROR no game started: send START "
         "first\r\nERROR no game started: send START first\r\n"},
        {"unknown", "START 20\r\nFOO bar\r\n\r\n", "OK\r\nUNKNOWN FOO\r\n"},
        {"end stops reading", "END\r\nABOUT\r\n", ""},
        {"line ends", "START 20\nINFO max_depth 2\rBEGIN\n", "OK\r\nMESSAGE *\r\n10,10\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        EXPECT_EQ(WithoutMessages(Converse(c.input, &code)), c.expected);
        EXPECT_EQ(code, 0);
    }
}

// The MESSAGE line: depth, value, nodes, speed, time and a line of moves.
TEST(PlusProtocol, MessageLineReportsTheSearch) {
    const std::string out = Converse("START 20\r\nINFO max_depth 3\r\nBOARD\r\n9,9,1\r\n10,10,2\r\n"
                                     "DONE\r\nBOARD\r\n0,0,2\r\n1,1,2\r\n2,2,2\r\n3,3,2\r\n"
                                     "10,10,1\r\n11,11,1\r\nDONE\r\n");
    std::vector<std::string> depths;
    std::istringstream lines(out);
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
        line.pop_back(); // the CR
        if (previous.rfind("MESSAGE ", 0) == 0) {
            depths.push_back(MessageDepth(previous));
            EXPECT_TRUE(IsMove(line)) << "the move follows its message: " << line;
        }
        previous = line;
    }
    ASSERT_EQ(depths.size(), 2u) << out;
    EXPECT_EQ(depths[0], "3") << out;
    EXPECT_NE(depths[1], "") << out;
    // The second board: White's four in the corner is blocked at 4,4.
    EXPECT_NE(out.find("\r\n4,4\r\n"), std::string::npos) << out;
}

TEST(PlusProtocol, ReportText) {
    SearchReport report;
    report.best = MakeSquare(3, 4);
    report.pv = {MakeSquare(3, 4), MakeSquare(5, 6)};
    report.depth = 7;
    report.selDepth = 12;
    report.nodes = 50000;
    report.timeMs = 250;
    report.value = -35;
    EXPECT_EQ(ReportText(report), "depth 7-12 ev -35 n 50000 n/s 200000 tm 250 pv 3,4 5,6");
    report.value = WinIn(5);
    EXPECT_NE(ReportText(report).find("ev win in 5 "), std::string::npos);
    report.value = LossIn(4);
    EXPECT_NE(ReportText(report).find("ev loss in 4 "), std::string::npos);
}

// The table follows max_memory as soon as it is given.
TEST(PlusProtocol, MemoryLimitSizesTheTable) {
    Converse("START 20\r\n");
    EXPECT_EQ(TableBytes(engine.tt), TableBytesFor(0));
    Converse("START 20\r\nINFO max_memory 367001600\r\n");
    EXPECT_EQ(TableBytes(engine.tt), size_t{293} << 20);
    Converse("INFO max_memory 100000000\r\nSTART 15\r\n");
    EXPECT_EQ(TableBytes(engine.tt), TableBytesFor(100000000));
}

} // namespace
} // namespace plus

namespace plus {
namespace {

// A match limit without time_left: the engine counts its own time and
// spreads the game's time over the moves, whatever each turn allows.
TEST(PlusProtocol, MatchLimitWithoutTimeLeft) {
    std::string input = "START 20\r\nINFO timeout_turn 100000\r\nINFO timeout_match 3000\r\n"
                        "BEGIN\r\n";
    for (int k = 0; k < 12; ++k)
        input += "TURN " + std::to_string(k) + ",0\r\n";
    FreshStart(input);
    scripted.tickStep = 1; // a millisecond each time the clock is read
    EXPECT_EQ(ProtocolLoop(), 0);
    EXPECT_GT(session.timeUsedMs, 0);
    EXPECT_LE(session.timeUsedMs, 3000);
    // Every request answered with a move (a TURN on a cell the engine took
    // is refused), none of them spending the game at once.
    std::istringstream lines(PlatformScriptOutput());
    int moves = 0;
    for (std::string line; std::getline(lines, line);)
        moves += IsMove(line.substr(0, line.size() - 1)) ? 1 : 0;
    EXPECT_GE(moves, 10);
}

} // namespace
} // namespace plus
