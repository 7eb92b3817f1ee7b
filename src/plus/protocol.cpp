#include "plus/protocol.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform.h"
#include "plus/eval.h"
#include "plus/pattern.h"

namespace plus {

Session session;
Engine engine;

namespace {

// What the process takes besides the transposition table: code, the pattern
// and evaluation tables (up to 2 MiB for the exact-five rules), the VCF
// table, the stacks and the allocator's own share.
constexpr int64_t ProcessBaseBytes = int64_t{12} << 20;
// The table gets this share of what the limit leaves.
constexpr double TableMemoryShare = 0.8;
constexpr int64_t MinimumTableBytes = int64_t{1} << 20;

// The INFO rule bits.
constexpr int RuleExactFive = 1;
constexpr int RuleCaro = 8;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool ParseInt(std::string_view text, int64_t& value) {
    text = Trim(text);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "x,y" or "x,y,f" fields split at commas.
std::vector<int64_t> ParseFields(std::string_view text) {
    std::vector<int64_t> fields;
    for (;;) {
        const size_t comma = text.find(',');
        int64_t value = 0;
        if (!ParseInt(text.substr(0, comma), value))
            return {};
        fields.push_back(value);
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

std::string SquareText(Square s) {
    std::string text = std::to_string(SquareX(s));
    text += ',';
    text += std::to_string(SquareY(s));
    return text;
}

Rule RuleOf(int code) {
    if (code & RuleCaro)
        return Rule::Caro;
    if (code & RuleExactFive)
        return Rule::Standard;
    return Rule::Freestyle;
}

void EnsureTable() {
    const size_t bytes = TableBytesFor(session.maxMemory);
    if (TableBytes(engine.tt) != bytes)
        ResizeTable(engine.tt, bytes);
}

void NewGame(int size) {
    session.boardSize = size;
    session.started = true;
    session.engineColor = Black;
    session.timeUsedMs = 0;
    ResetBoard(engine.board, size);
    ClearEngine(engine);
    // The table is laid out here and on max_memory, so that no move pays for it.
    EnsureTable();
}

// Plays the engine's move on its board and answers it.
void AnswerMove() {
    if (BoardFull(engine.board)) {
        WriteLine("ERROR the board is full");
        return;
    }
    EnsureTable();
    session.engineColor = engine.board.toMove;
    TimeControl control = session.time;
    if (!control.timeLeftGiven && control.matchMs > 0 && control.matchMs < UnlimitedMs) {
        control.timeLeftMs = control.matchMs - session.timeUsedMs;
        control.timeLeftGiven = true;
    }
    SearchLimits limits;
    limits.maxDepth = session.maxDepth;
    limits.maxNodes = session.maxNodes;
    limits.plan = PlanMove(control, engine.board.moveCount, engine.board.size * engine.board.size);
    engine.stop.store(false);
    const SearchReport report = Think(engine, limits);
    session.timeUsedMs += report.timeMs;
    std::string message = "MESSAGE ";
    message += ReportText(report);
    WriteLine(message);
    MakeMove(engine.board, report.best);
    WriteLine(SquareText(report.best));
}

bool ReadSquare(std::string_view text, Square& s) {
    const std::vector<int64_t> f = ParseFields(text);
    if (f.size() != 2 || !OnBoard(engine.board, static_cast<int>(f[0]), static_cast<int>(f[1])))
        return false;
    s = MakeSquare(static_cast<int>(f[0]), static_cast<int>(f[1]));
    return true;
}

void CommandStart(std::string_view args) {
    int64_t size = 0;
    if (!ParseInt(args, size) || size < MinBoardSize || size > MaxBoardSize) {
        WriteLine("ERROR unsupported board size, 20 is supported");
        return;
    }
    NewGame(static_cast<int>(size));
    WriteLine("OK");
}

void CommandRestart() {
    if (!session.started) {
        WriteLine("ERROR no game started");
        return;
    }
    NewGame(session.boardSize);
    WriteLine("OK");
}

void CommandBegin() {
    if (!session.started) {
        WriteLine("ERROR no game started");
        return;
    }
    if (engine.board.moveCount != 0) {
        WriteLine("ERROR the board is not empty");
        return;
    }
    AnswerMove();
}

void CommandTurn(std::string_view args) {
    Square s = NoSquare;
    if (!session.started || !ReadSquare(args, s)) {
        WriteLine("ERROR bad move");
        return;
    }
    if (!IsEmpty(engine.board, s)) {
        WriteLine("ERROR the cell is taken");
        return;
    }
    MakeMove(engine.board, s);
    AnswerMove();
}

// BOARD: the stones up to DONE, then a move for the side to move. The engine
// moved first when both sides have as many stones.
void CommandBoard() {
    std::vector<std::pair<Square, int>> stones;
    bool valid = session.started;
    std::string line;
    bool done = false;
    while (ReadLine(line)) {
        const std::string_view text = Trim(line);
        if (text == "DONE" || text == "done") {
            done = true;
            break;
        }
        const std::vector<int64_t> f = ParseFields(text);
        if (f.size() != 3 ||
            !OnBoard(engine.board, static_cast<int>(f[0]), static_cast<int>(f[1])) || f[2] < 1 ||
            f[2] > 3) {
            valid = false;
            continue;
        }
        if (f[2] == 3)
            continue; // a mark of the continuous game, not a stone
        stones.push_back(
            {MakeSquare(static_cast<int>(f[0]), static_cast<int>(f[1])), static_cast<int>(f[2])});
    }
    if (!done)
        return;
    if (!valid) {
        WriteLine("ERROR bad board");
        return;
    }
    int own = 0;
    int other = 0;
    for (const auto& [s, owner] : stones)
        (owner == 1 ? own : other) += 1;
    const Color us = own < other ? White : Black;
    ResetBoard(engine.board, session.boardSize);
    for (const auto& [s, owner] : stones) {
        if (!IsEmpty(engine.board, s)) {
            WriteLine("ERROR bad board");
            ResetBoard(engine.board, session.boardSize);
            return;
        }
        PutStone(engine.board, s, owner == 1 ? us : Opponent(us));
    }
    SetToMove(engine.board, us);
    AnswerMove();
}

void ApplyRule(int code) {
    session.ruleCode = code;
    const Rule rule = RuleOf(code);
    if (rule == patternTables.rule && engine.board.half == patternTables.half)
        return;
    BuildPatternTables(rule);
    BuildEvalTables();
    // The stones stay; their patterns are worked out under the new rule.
    if (session.started)
        engine.board = RecomputedBoard(engine.board);
}

void CommandInfo(std::string_view args) {
    args = Trim(args);
    const size_t space = args.find(' ');
    if (space == std::string_view::npos)
        return;
    const std::string_view key = args.substr(0, space);
    int64_t value = 0;
    if (!ParseInt(args.substr(space + 1), value))
        return;
    if (key == "timeout_turn") {
        session.time.turnMs = std::max<int64_t>(value, 0);
    } else if (key == "timeout_match") {
        session.time.matchMs = std::max<int64_t>(value, 0);
    } else if (key == "time_left") {
        session.time.timeLeftMs = value;
        session.time.timeLeftGiven = true;
    } else if (key == "max_memory") {
        session.maxMemory = std::max<int64_t>(value, 0);
        if (session.started)
            EnsureTable();
    } else if (key == "max_depth") {
        session.maxDepth = static_cast<int>(std::clamp<int64_t>(value, 0, MaxSearchDepth));
    } else if (key == "max_node") {
        session.maxNodes = static_cast<uint64_t>(std::max<int64_t>(value, 0));
    } else if (key == "rule") {
        ApplyRule(static_cast<int>(value));
    }
}

} // namespace

size_t TableBytesFor(int64_t maxMemory) {
    const int64_t limit = maxMemory > 0 ? maxMemory : DefaultMaxMemory;
    const int64_t left =
        static_cast<int64_t>(static_cast<double>(limit) * TableMemoryShare) - ProcessBaseBytes;
    const int64_t bytes = std::max(left, MinimumTableBytes);
    size_t power = sizeof(TTBucket);
    while (static_cast<int64_t>(power * 2) <= bytes)
        power *= 2;
    return power;
}

std::string ReportText(const SearchReport& report) {
    std::string text = "depth ";
    text += std::to_string(report.depth);
    text += '-';
    text += std::to_string(report.selDepth);
    text += " ev ";
    if (report.value >= ValueProven) {
        text += "win in ";
        text += std::to_string(ValueWin - report.value);
    } else if (report.value <= -ValueProven) {
        text += "loss in ";
        text += std::to_string(ValueWin + report.value);
    } else {
        text += std::to_string(report.value);
    }
    const int64_t ms = report.timeMs;
    const uint64_t nps = ms > 0 ? report.nodes * 1000 / static_cast<uint64_t>(ms) : report.nodes;
    text += " n ";
    text += std::to_string(report.nodes);
    text += " n/s ";
    text += std::to_string(nps);
    text += " tm ";
    text += std::to_string(ms);
    text += " pv";
    for (Square s : report.pv) {
        text += ' ';
        text += SquareText(s);
    }
    return text;
}

void StartUp() {
    BuildPatternTables(Rule::Freestyle);
    BuildEvalTables();
    session = Session{};
    engine.board = Board{};
    engine.tt = TranspositionTable{};
    engine.rootMoves.clear();
    ClearEngine(engine);
}

int ProtocolLoop() {
    std::string line;
    while (ReadLine(line)) {
        const std::string_view text = Trim(line);
        if (text.empty())
            continue;
        const size_t space = text.find(' ');
        const std::string_view command = text.substr(0, space);
        const std::string_view args =
            space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        if (command == "START")
            CommandStart(args);
        else if (command == "RESTART")
            CommandRestart();
        else if (command == "BEGIN")
            CommandBegin();
        else if (command == "TURN")
            CommandTurn(args);
        else if (command == "BOARD")
            CommandBoard();
        else if (command == "INFO")
            CommandInfo(args);
        else if (command == "ABOUT")
            WriteLine(AboutText);
        else if (command == "END")
            return 0;
        else {
            std::string reply = "UNKNOWN ";
            reply += command;
            WriteLine(reply);
        }
    }
    return 0;
}

} // namespace plus
