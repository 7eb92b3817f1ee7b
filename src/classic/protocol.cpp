#include "classic/protocol.h"

#include <string>

#include "classic/board.h"
#include "classic/commands.h"
#include "classic/game_record.h"
#include "classic/geometry.h"
#include "classic/search.h"
#include "common/platform.h"

namespace classic {

void StartUp() {
    game = GameState{};
    gameBoard = Board{};
    rootMoves.assign(1, CandidateMove{});
    searchStats = SearchStats{};
    ResetSearchRun();
    BuildPatternTables();
}

std::string_view Field(std::string_view text, char separator, int32_t n) {
    size_t start = 0;
    for (int32_t i = 1; i < n; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

namespace {

int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

} // namespace

int64_t ReadNumber(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    uint64_t base = 10;
    if (i < field.size() && field[i] == '$') {
        base = 16;
        ++i;
    } else if (i < field.size() && field[i] == '%') {
        base = 2;
        ++i;
    }
    // Unsigned arithmetic: too many digits wrap around modulo 2^64.
    uint64_t value = 0;
    for (; i < field.size(); ++i) {
        const auto digit = static_cast<uint64_t>(DigitValue(field[i]));
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (negative)
        value = 0 - value;
    return static_cast<int64_t>(value);
}

namespace {

int32_t Low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A protocol coordinate as a board index: the 1 is added before the low 32
// bits are kept.
int32_t BoardIndex(std::string_view field) {
    return Low32(static_cast<int64_t>(static_cast<uint64_t>(ReadNumber(field)) + 1));
}

// A stone that names no cell of the playing area is not written anywhere.
bool PlaceStone(int32_t x, int32_t y, int32_t cell) {
    if (!InPlayingArea(x, y))
        return false;
    gameBoard[x][y] = cell;
    return true;
}

void SetLastOpponentMove(int32_t x, int32_t y) {
    game.lastOpponentMove.x = x;
    game.lastOpponentMove.y = y;
}

// A START that names another size than the one the engine plays is refused;
// the new game is laid all the same, for a manager that does not read the
// reply.
void Start(std::string_view line) {
    const std::string_view size = Field(line, ' ', 2);
    const bool playable = size.empty() || Low32(ReadNumber(size)) == PlayableSize;
    WriteLine(playable ? "OK" : UnplayableSizeReply);
    game.moveCount = 1;
    // A new game: its match account and the time left the manager gave for
    // the last one start afresh.
    game.timeUsed = 0;
    game.timeLeft = 0;
    game.timeLeftKept = 0;
    ResetBoard(gameBoard);
}

void Begin() {
    WriteLine("10,10");
    ++game.moveCount;
    gameBoard[CentreCell][CentreCell] = CellOwn;
    // A short pause before the next line, which gives way at once to a
    // command already waiting: the manager's clock for the next move runs
    // from when it sent it, so a full pause would count against that move.
    WaitForInput(100);
}

void Turn(std::string_view line, MoveDecision decide) {
    const std::string_view move = Field(line, ' ', 2);
    const int32_t x = BoardIndex(Field(move, ',', 1));
    const int32_t y = BoardIndex(Field(move, ',', 2));
    const bool onBoard = InPlayingArea(x, y);
    if (onBoard)
        SetLastOpponentMove(x, y);
    ++game.moveCount;
    PlaceStone(x, y, CellOpponent);
    game.turnStartTick = TickCount();
    WriteLine(decide(gameBoard, game));
}

void Info(std::string_view line) {
    const std::string_view key = Field(line, ' ', 2);
    if (key == "timeout_turn") {
        game.turnTimeout = Low32(ReadNumber(Field(line, ' ', 3)));
    } else if (key == "timeout_match") {
        game.matchTimeout = Low32(ReadNumber(Field(line, ' ', 3)));
        if (game.matchTimeout == 0)
            game.matchTimeout = 10000000;
    } else if (key == "time_left") {
        game.timeLeft = Low32(ReadNumber(Field(line, ' ', 3)));
        game.timeLeftKept = 1;
    }
}

void Done(MoveDecision decide) {
    game.boardMode = 0;
    game.turnStartTick = TickCount();
    ++game.moveCount;
    WriteLine(decide(gameBoard, game));
}

void StoneLine(std::string_view line) {
    const int32_t x = BoardIndex(Field(line, ',', 1));
    const int32_t y = BoardIndex(Field(line, ',', 2));
    const int32_t owner = Low32(ReadNumber(Field(line, ',', 3)));
    if (owner == 2) {
        ++game.moveCount;
        if (PlaceStone(x, y, CellOpponent))
            SetLastOpponentMove(x, y);
    } else if (owner == 1) {
        ++game.moveCount;
        PlaceStone(x, y, CellOwn);
    }
}

} // namespace

int32_t ProtocolLoop() {
    return ProtocolLoopWith(DecideMove);
}

int32_t ProtocolLoopWith(MoveDecision decide) {
    std::string line;
    while (ReadLine(line)) {
        const Command* command = FindCommand(line);
        if (command == nullptr) {
            if (game.boardMode == 1)
                StoneLine(line);
            else
                WriteLine(UnknownReply);
            continue;
        }
        switch (command->id) {
            case CommandId::Start: Start(line); break;
            case CommandId::Begin: Begin(); break;
            case CommandId::Turn: Turn(line, decide); break;
            case CommandId::Info: Info(line); break;
            case CommandId::BoardBlock: game.boardMode = 1; break;
            case CommandId::Done: Done(decide); break;
            case CommandId::End: return 0;
            case CommandId::About: WriteLine(AboutReply); break;
        }
    }
    // The input has ended without END: the manager is gone, nothing more is said.
    return 0;
}

} // namespace classic
