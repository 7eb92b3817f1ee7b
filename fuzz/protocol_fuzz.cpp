// Feeds arbitrary bytes to the protocol loop in-process, search included, and
// checks what a tournament manager relies on: the loop ends with exit code 0,
// every reply is one line of the engine's own texts, every move that answers
// TURN or DONE names a cell of the board that was empty, and the replies do
// not depend on how the input is cut into reads.
//
// The input runs twice. The first run hands the bytes to the platform in reads
// of 1 to 13 bytes, so line ends fall across reads. The second splits the
// lines first and runs the loop once per line, which lets it look at the board
// before and after every command.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classic/board.h"
#include "classic/commands.h"
#include "classic/game_record.h"
#include "classic/protocol.h"
#include "classic/search.h"
#include "common/platform.h"
#include "common/scripted.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"

namespace {

using namespace classic;

// Searches dominate the cost of an input, so an input is cut after its 16th
// move request: every input then runs in well under a second, sanitizers
// included, and the fuzzer spends its time on new sequences instead.
constexpr int32_t MoveRequestsPerInput = 16;

[[noreturn]] void Fail(const char* what, std::string_view line, std::string_view reply) {
    fuzz::Fail("protocol fuzz", what, line, reply);
}

using fuzz::UseBoundedClock;

// "x,y" with x and y from 0 to 19, as the engine writes them: the board cell,
// or false for any other text.
bool ParseMove(std::string_view text, int32_t& i, int32_t& j) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    auto coordinate = [](std::string_view digits, int32_t& cell) {
        if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
            return false;
        int32_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = 10 * value + (c - '0');
        }
        cell = value + 1;
        return value <= 19;
    };
    return coordinate(text.substr(0, comma), i) && coordinate(text.substr(comma + 1), j);
}

bool HasEmptyCell(const Board& board) {
    for (int32_t i = PlayFirst; i <= PlayLast; ++i)
        for (int32_t j = PlayFirst; j <= PlayLast; ++j)
            if (board[i][j] == CellEmpty)
                return true;
    return false;
}

// The command a line names, as the engine's dispatcher reads it.
bool Names(std::string_view line, CommandId id) {
    const Command* command = FindCommand(line);
    return command != nullptr && command->id == id;
}

// A line that asks for the move decision (BEGIN's move is fixed).
bool IsMoveRequest(std::string_view line) {
    const Command* command = FindCommand(line);
    return command != nullptr && command->reply == ReplyForm::Move;
}

// The reply to one command line, given the board before the command.
void CheckReply(std::string_view line, Board before, std::string_view reply) {
    if (reply.empty()) {
        if (IsMoveRequest(line))
            Fail("a move request got no reply", line, reply);
        return;
    }
    if (reply.size() < 2 || reply.substr(reply.size() - 2) != "\r\n")
        Fail("a reply does not end in CR LF", line, reply);
    const std::string_view text = reply.substr(0, reply.size() - 2);
    if (text.find_first_of("\r\n") != std::string_view::npos)
        Fail("one command got more than one reply line", line, reply);

    if (!IsMoveRequest(line)) {
        const bool refusedSize = text == UnplayableSizeReply && Names(line, CommandId::Start);
        if (text != "OK" && text != UnknownReply && text != AboutReply && text != "10,10" &&
            !refusedSize)
            Fail("an unexpected reply", line, reply);
        return;
    }

    if (Names(line, CommandId::Turn)) {
        // The opponent's stone lands before the engine chooses.
        const std::string_view move = Field(line, ' ', 2);
        const auto x =
            static_cast<int32_t>(static_cast<uint32_t>(ReadNumber(Field(move, ',', 1))) + 1);
        const auto y =
            static_cast<int32_t>(static_cast<uint32_t>(ReadNumber(Field(move, ',', 2))) + 1);
        if (InPlayingArea(x, y))
            before[x][y] = CellOpponent;
    }
    if (text == BoardFullReply) {
        if (HasEmptyCell(before))
            Fail("the board was called full with empty cells left", line, reply);
        return;
    }
    int32_t i = 0;
    int32_t j = 0;
    if (!ParseMove(text, i, j))
        Fail("a move request got no move", line, reply);
    if (before[i][j] != CellEmpty)
        Fail("the engine moved onto a cell that was not empty", line, reply);
    if (gameBoard[i][j] != CellOwn)
        Fail("the engine's move is not on the board", line, reply);
}

// The input up to the end of the line that makes its last allowed move
// request, found by the engine's own line splitter fed one byte at a time.
std::string_view UpToMoveRequestLimit(std::string_view input) {
    LineSplitter splitter;
    std::string line;
    int32_t requests = 0;
    for (size_t at = 0; at < input.size(); ++at) {
        splitter.Feed(input.substr(at, 1));
        while (splitter.NextLine(line))
            if (IsMoveRequest(line) && ++requests == MoveRequestsPerInput)
                return input.substr(0, at + 1);
    }
    return input;
}

std::string ReadsOfVaryingSize(std::string_view input) {
    StartUp();
    PlatformUseScriptChunks(fuzz::ReadsOfVaryingSize(input));
    UseBoundedClock();
    if (ProtocolLoop() != 0)
        Fail("the loop did not end with exit code 0", "", "");
    return PlatformScriptOutput();
}

std::string OneLineAtATime(std::string_view input) {
    const std::vector<std::string> lines = SplitIntoLines(input);

    StartUp();
    PlatformUseScript("");
    std::string output;
    for (const std::string& command : lines) {
        const Board before = gameBoard;
        // The clock and the random source go on from one line to the next, as
        // they do in a single run.
        const uint32_t tick = scripted.tick;
        const uint64_t randomState = platform.randomState;
        PlatformUseScript(command + "\n");
        scripted.tick = tick;
        platform.randomState = randomState;
        UseBoundedClock();
        if (ProtocolLoop() != 0)
            Fail("the loop did not end with exit code 0", command, "");
        CheckReply(command, before, PlatformScriptOutput());
        output += PlatformScriptOutput();
        // Only END leaves the loop before it has read the end of the input.
        if (!platform.inputEnded)
            break;
    }
    return output;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input =
        UpToMoveRequestLimit(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string whole = ReadsOfVaryingSize(input);
    const std::string byLine = OneLineAtATime(input);
    if (whole != byLine)
        Fail("the replies depend on how the input is cut into reads", whole, byLine);
    return 0;
}
