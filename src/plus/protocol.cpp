#include "plus/protocol.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform.h"
#include "plus/commands.h"
#include "plus/eval.h"
#include "plus/pattern.h"
#include "plus/renju.h"
#include "plus/swap2.h"

namespace plus {

Session session;
Engine engine;

namespace {

// What the process takes besides the transposition table: code, the pattern
// and evaluation tables (up to 2 MiB for the exact-five rules, and renju's
// line shapes, a third of a MiB), the VCF table, the stacks and the
// allocator's own share.
constexpr int64_t ProcessBaseBytes = int64_t{12} << 20;
// The table gets this share of what the limit leaves.
constexpr double TableMemoryShare = 0.8;
constexpr int64_t MinimumTableBytes = int64_t{1} << 20;

// The INFO rule bits.
constexpr int RuleExactFive = 1;
constexpr int RuleContinuous = 2;
constexpr int RuleRenju = 4;
constexpr int RuleCaro = 8;

// The search runs on this thread; the reader thread may end it. Both sides
// change the state under the mutex, so a stop meant for one search can never
// land in the next.
enum class SearchState { Idle, Searching, Stopping, Ending };
std::mutex searchMutex;
SearchState searchState = SearchState::Idle;

// The reader thread's look at each line: a stop or an end during a search
// acts at once and is not queued; everything else waits its turn.
bool QueueLine(const std::string& line) {
    const std::string word = SplitCommand(line).word;
    const bool stop = word == "STOP" || word == "YXSTOP";
    if (!stop && word != "END")
        return true;
    const std::lock_guard lock(searchMutex);
    if (searchState == SearchState::Idle)
        return true;
    if (word == "END")
        searchState = SearchState::Ending;
    else if (searchState == SearchState::Searching)
        searchState = SearchState::Stopping;
    engine.stop.store(true);
    return false;
}

// Runs `work` (searches) as the reader may interrupt it. False when END came
// meanwhile: the process is to end without an answer.
template <typename Work> bool Interruptible(Work work) {
    {
        const std::lock_guard lock(searchMutex);
        engine.stop.store(false);
        searchState = SearchState::Searching;
    }
    work();
    const std::lock_guard lock(searchMutex);
    const bool ending = searchState == SearchState::Ending;
    searchState = SearchState::Idle;
    return !ending;
}

bool RunSearch(const SearchLimits& limits, SearchReport& report) {
    return Interruptible([&] { report = Think(engine, limits); });
}

std::string SquareText(Square s) {
    std::string text = std::to_string(SquareX(s));
    text += ',';
    text += std::to_string(SquareY(s));
    return text;
}

void Error(std::string_view reason) {
    std::string line = "ERROR ";
    line += reason;
    WriteLine(line);
}

void Message(std::string_view text) {
    std::string line = "MESSAGE ";
    line += text;
    WriteLine(line);
}

// The rule of the INFO rule bits; renju's bit goes before caro's and caro's
// before the exact five's, which both of them imply.
Rule RuleOf(int code) {
    if (code & RuleRenju)
        return Rule::Renju;
    if (code & RuleCaro)
        return Rule::Caro;
    if (code & RuleExactFive)
        return Rule::Standard;
    return Rule::Freestyle;
}

size_t PowerOfTwoBelow(int64_t bytes) {
    size_t power = sizeof(TTBucket);
    while (static_cast<int64_t>(power * 2) <= bytes)
        power *= 2;
    return power;
}

size_t SessionTableBytes() {
    size_t bytes = TableBytesFor(session.maxMemory);
    if (session.hashSizeKiB > 0 && session.hashSizeKiB < (int64_t{1} << 40))
        bytes = std::min(bytes, PowerOfTwoBelow(session.hashSizeKiB * 1024));
    return bytes;
}

void EnsureTable() {
    const size_t bytes = SessionTableBytes();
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

bool RequireGame() {
    if (!session.started)
        Error("no game started: send START first");
    return session.started;
}

// "x,y" (or "x y") of a cell on the board.
bool ReadCell(std::string_view text, Square& s) {
    std::vector<int64_t> f;
    if (!ParseNumbers(text, f) || f.size() != 2 || f[0] < 0 || f[1] < 0 ||
        f[0] >= session.boardSize || f[1] >= session.boardSize)
        return false;
    s = MakeSquare(static_cast<int>(f[0]), static_cast<int>(f[1]));
    return true;
}

// The cell named by a command's arguments, or an ERROR naming the fault.
bool CellArgument(std::string_view command, std::string_view args, Square& s) {
    if (ReadCell(args, s))
        return true;
    std::string reason(command);
    reason += " needs a cell x,y of the ";
    reason += std::to_string(session.boardSize) + "x" + std::to_string(session.boardSize);
    reason += " board, got \"";
    reason += args.substr(0, 40);
    reason += "\"";
    Error(reason);
    return false;
}

SearchLimits MoveLimits() {
    // A match limit without time_left: the engine counts its own time.
    TimeControl control = session.time;
    if (!control.timeLeftGiven && control.matchMs > 0 && control.matchMs < UnlimitedMs) {
        control.timeLeftMs = control.matchMs - session.timeUsedMs;
        control.timeLeftGiven = true;
    }
    SearchLimits limits;
    limits.maxDepth = session.maxDepth;
    limits.maxNodes = session.maxNodes;
    limits.plan = PlanMove(control, engine.board.moveCount, engine.board.size * engine.board.size);
    return limits;
}

void WriteRuleNotice() {
    if (!session.ruleNoticeDue || session.ruleNoticeGiven)
        return;
    session.ruleNoticeGiven = true;
    Message("the continuous game (rule bit 2) is not supported: the game ends at the first five");
}

// Searches, plays and answers the engine's move. False when END came during
// the search.
bool AnswerMove() {
    if (BoardFull(engine.board)) {
        Error("the board is full");
        return true;
    }
    EnsureTable();
    session.engineColor = engine.board.toMove;
    if (RealtimeReports())
        engine.onBestMove = [](Square s) { Message("REALTIME BEST " + SquareText(s)); };
    SearchReport report;
    SearchLimits limits = MoveLimits();
    if (session.tableBuildMs > 0) {
        limits.fromStartTick = true;
        limits.startTick = TickCount() - session.tableBuildMs;
        session.tableBuildMs = 0;
    }
    const bool goOn = RunSearch(limits, report);
    engine.onBestMove = nullptr;
    if (!goOn)
        return false;
    session.timeUsedMs += report.timeMs;
    WriteRuleNotice();
    Message(ReportText(report));
    MakeMove(engine.board, report.best);
    WriteLine(SquareText(report.best));
    return true;
}

// START n, START w h, RECTSTART w,h: square boards from MinBoardSize to
// MaxBoardSize.
void CommandStart(std::string_view command, std::string_view args) {
    std::vector<int64_t> f;
    const bool rect = command == "RECTSTART";
    const bool parsed =
        ParseNumbers(args, f) && (rect ? f.size() == 2 : f.size() == 1 || f.size() == 2);
    if (!parsed) {
        Error(rect ? "RECTSTART needs a width and a height, as 20,20"
                   : "START needs a board size, as 20");
        return;
    }
    const int64_t size = f[0];
    if ((f.size() == 2 && f[1] != size) || size < MinBoardSize || size > MaxBoardSize) {
        Error("unsupported board size, square boards of 5 to 20 are supported, 20 among them");
        return;
    }
    NewGame(static_cast<int>(size));
    WriteLine("OK");
}

void CommandRestart() {
    if (!RequireGame())
        return;
    NewGame(session.boardSize);
    WriteLine("OK");
}

bool CommandBegin() {
    if (!RequireGame())
        return true;
    if (engine.board.moveCount != 0) {
        Error("BEGIN needs an empty board");
        return true;
    }
    return AnswerMove();
}

bool CommandTurn(std::string_view args) {
    Square s = NoSquare;
    if (!RequireGame() || !CellArgument("TURN", args, s))
        return true;
    if (!IsEmpty(engine.board, s)) {
        Error("TURN " + SquareText(s) + ": the cell is taken");
        return true;
    }
    MakeMove(engine.board, s);
    return AnswerMove();
}

// PLAY x,y: the manager has accepted a suggested move; the engine plays it.
void CommandPlay(std::string_view args) {
    Square s = NoSquare;
    if (!RequireGame() || !CellArgument("PLAY", args, s))
        return;
    if (!IsEmpty(engine.board, s)) {
        Error("PLAY " + SquareText(s) + ": the cell is taken");
        return;
    }
    MakeMove(engine.board, s);
    WriteLine(SquareText(s));
}

// TAKEBACK x,y: that stone leaves the board and its side is to move again.
// The last stone is simply undone; any other is taken out by laying the
// rest again in their order.
void CommandTakeback(std::string_view args) {
    Square s = NoSquare;
    if (!RequireGame() || !CellArgument("TAKEBACK", args, s))
        return;
    Board& b = engine.board;
    if (IsEmpty(b, s)) {
        Error("TAKEBACK " + SquareText(s) + ": there is no stone there");
        return;
    }
    if (b.history[static_cast<size_t>(b.moveCount - 1)] == s) {
        UndoMove(b);
    } else {
        const Color side = b.cell[static_cast<size_t>(s)] == CellBlack ? Black : White;
        Board rebuilt;
        ResetBoard(rebuilt, b.size, *b.tables);
        for (int i = 0; i < b.moveCount; ++i) {
            const Square t = b.history[static_cast<size_t>(i)];
            if (t != s)
                PutStone(rebuilt, t, b.cell[static_cast<size_t>(t)] == CellBlack ? Black : White);
        }
        SetToMove(rebuilt, side);
        b = rebuilt;
    }
    WriteLine("OK");
}

// A block of stone lines up to DONE: "x,y,owner" (BOARD, YXBOARD; owner 1 the
// engine, 2 the opponent, 3 a mark that places no stone) or "x,y" in the
// order of play (SWAP2BOARD, where any owner field is passed over).
struct StoneBlock {
    bool complete = false; // DONE was read
    std::string fault;     // the first bad line, if any
    std::vector<std::pair<Square, int>> stones;
};

StoneBlock ReadStoneBlock(bool ownerField) {
    StoneBlock block;
    std::vector<Square> seen;
    std::string line;
    while (ReadLine(line)) {
        const std::string_view text = Trim(line);
        if (UpperCase(text) == "DONE") {
            block.complete = true;
            break;
        }
        if (!block.fault.empty())
            continue;
        std::vector<int64_t> f;
        const bool parsed = ParseNumbers(text, f) && f.size() >= 2 && f.size() <= 3 &&
                            (f.size() == 3 || !ownerField);
        Square s = NoSquare;
        if (!parsed || f[0] < 0 || f[1] < 0 || f[0] >= session.boardSize ||
            f[1] >= session.boardSize) {
            block.fault = "not a stone of the board: \"" + std::string(text.substr(0, 40)) + "\"";
            continue;
        }
        s = MakeSquare(static_cast<int>(f[0]), static_cast<int>(f[1]));
        const int owner = ownerField ? static_cast<int>(std::clamp<int64_t>(f[2], 0, 4)) : 1;
        if (owner < 1 || owner > 3) {
            block.fault =
                "owner " + std::to_string(f[2]) + " at " + SquareText(s) + ": 1, 2 or 3 expected";
            continue;
        }
        if (owner == 3)
            continue; // a mark of the continuous game, not a stone
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) {
            block.fault = "two stones at " + SquareText(s);
            continue;
        }
        seen.push_back(s);
        block.stones.push_back({s, owner});
    }
    return block;
}

// The position of a BOARD or YXBOARD block onto the engine's board, the
// engine to move: it moved first when both sides have as many stones.
// False (and the board as it was) on a bad block.
bool SetBoardFromBlock(const StoneBlock& block) {
    if (!block.fault.empty()) {
        Error("bad board: " + block.fault);
        return false;
    }
    int own = 0;
    int other = 0;
    for (const auto& [s, owner] : block.stones)
        (owner == 1 ? own : other) += 1;
    const Color us = own < other ? White : Black;
    ResetBoard(engine.board, session.boardSize);
    for (const auto& [s, owner] : block.stones)
        PutStone(engine.board, s, owner == 1 ? us : Opponent(us));
    SetToMove(engine.board, us);
    return true;
}

// The whole block is read even before START, so that its lines are not
// taken for commands; true when it is complete and a game is on.
bool ReadBlockOfGame(bool ownerField, StoneBlock& block) {
    block = ReadStoneBlock(ownerField);
    return block.complete && RequireGame();
}

bool CommandBoard() {
    StoneBlock block;
    return !ReadBlockOfGame(true, block) || !SetBoardFromBlock(block) || AnswerMove();
}

void CommandYxBoard() {
    StoneBlock block;
    if (ReadBlockOfGame(true, block))
        SetBoardFromBlock(block);
}

bool CommandSwap2Board() {
    StoneBlock block;
    if (!ReadBlockOfGame(false, block))
        return true;
    if (!block.fault.empty()) {
        Error("bad swap2 board: " + block.fault);
        return true;
    }
    const size_t count = block.stones.size();
    if (count != 0 && count != 3 && count != 5) {
        Error("bad swap2 board: 0, 3 or 5 stones expected, got " + std::to_string(count));
        return true;
    }
    std::vector<Square> stones;
    for (const auto& stone : block.stones)
        stones.push_back(stone.first);
    EnsureTable();
    Swap2Answer answer;
    // The decision keeps within the turn's hard limit.
    const TimePlan turn = MoveLimits().plan;
    const int64_t budgetMs = turn.timed ? std::max<int64_t>(turn.maximumMs, 1) : 0;
    if (!Interruptible([&] { answer = DecideSwap2(engine, session.boardSize, stones, budgetMs); }))
        return false;
    session.engineColor = answer.swap ? Black : White;
    if (stones.empty())
        session.engineColor = Black;
    if (answer.swap) {
        WriteLine("SWAP");
        return true;
    }
    std::string reply;
    for (Square s : answer.stones) {
        if (!reply.empty())
            reply += ' ';
        reply += SquareText(s);
    }
    WriteLine(reply);
    return true;
}

// YXNBEST n: the n best moves, each searched with the ones before it left
// out and reported in a MESSAGE line; the answer is the best of them, which
// is not played. The searches share the turn: counted from the command's
// start, the k-th may run until k/n of the turn's times, and none starts
// once the turn's hard limit is spent.
bool CommandNBest(std::string_view args) {
    int64_t n = 0;
    if (!RequireGame())
        return true;
    if (!ParseInteger(args, n) || n < 1) {
        Error("YXNBEST needs a count of moves of at least 1");
        return true;
    }
    if (BoardFull(engine.board)) {
        Error("the board is full");
        return true;
    }
    EnsureTable();
    const int empty = engine.board.size * engine.board.size - engine.board.moveCount;
    const int count = static_cast<int>(std::min<int64_t>(n, empty));
    SearchLimits limits = MoveLimits();
    const TimePlan turn = limits.plan;
    limits.fromStartTick = true;
    limits.startTick = TickCount();
    Square best = NoSquare;
    for (int rank = 1; rank <= count; ++rank) {
        if (turn.timed) {
            const auto spent =
                static_cast<int64_t>(static_cast<uint32_t>(TickCount() - limits.startTick));
            if (rank > 1 && spent >= turn.maximumMs)
                break;
            // The shares in floating point: a turn's times can be near 2^31 ms.
            const double share = static_cast<double>(rank) / count;
            limits.plan.maximumMs =
                static_cast<int64_t>(static_cast<double>(turn.maximumMs) * share);
            limits.plan.optimumMs =
                std::min(static_cast<int64_t>(static_cast<double>(turn.optimumMs) * share),
                         limits.plan.maximumMs);
        }
        SearchReport report;
        if (!RunSearch(limits, report))
            return false;
        if (report.best == NoSquare)
            break;
        if (best == NoSquare)
            best = report.best;
        Message("NBEST " + std::to_string(rank) + " " + SquareText(report.best) + " " +
                ReportText(report));
        limits.excluded.push_back(report.best);
    }
    WriteLine(SquareText(best));
    return true;
}

// YXSHOWFORBID: Black's forbidden points for a GUI to mark, as Yixin-Board
// reads them: "FORBID" and each point's x and y in two digits, all in one
// line ("FORBID 0708" is 7,8); "FORBID" alone when there is none or the
// rule has none.
void CommandShowForbid() {
    std::string line = "FORBID ";
    if (session.started && ForbiddenPointsApply(engine.board)) {
        Square points[MaxMoves];
        const int n = ForbiddenPoints(engine.board, points);
        for (int i = 0; i < n; ++i) {
            for (int coordinate : {SquareX(points[i]), SquareY(points[i])}) {
                line += static_cast<char>('0' + coordinate / 10);
                line += static_cast<char>('0' + coordinate % 10);
            }
        }
    }
    WriteLine(Trim(line));
}

void CommandShowInfo() {
    session.detailAsked = true;
    Message("INFO MAX_THREAD_NUM 1");
    Message("INFO MAX_HASH_SIZE " + std::to_string(TableBytesFor(session.maxMemory) / 1024));
}

// The tables of the session's rule, and the board's patterns under them.
void ApplyRule() {
    const Rule rule = RuleOf(session.ruleCode);
    const Rule knowledge = session.ruleBlind ? Rule::Freestyle : rule;
    const uint32_t start = TickCount();
    const RuleTables& tables = TablesFor(rule, knowledge);
    if (engine.board.tables != &tables) {
        // The stones stay; their patterns are worked out under the new rule.
        if (session.started)
            engine.board = RecomputedBoard(engine.board, tables);
        else
            engine.board.tables = &tables;
    }
    session.tableBuildMs += TickCount() - start;
}

// INFO key value: never an answer, whatever the key or the value.
void CommandInfo(std::string_view args) {
    const size_t space = args.find_first_of(" \t");
    if (space == std::string_view::npos)
        return;
    std::string key(args.substr(0, space));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string_view text = Trim(args.substr(space + 1));
    if (key == "folder") {
        session.folder = text;
        return;
    }
    int64_t value = 0;
    if (!ParseInteger(text, value))
        return;
    // The protocol's times end at UnlimitedMs, its "no limit"; larger values
    // mean the same.
    const int64_t ms = std::clamp<int64_t>(value, 0, UnlimitedMs);
    if (key == "timeout_turn") {
        session.time.turnMs = ms;
    } else if (key == "timeout_match") {
        session.time.matchMs = ms;
    } else if (key == "time_left") {
        session.time.timeLeftMs = std::min<int64_t>(value, UnlimitedMs);
        session.time.timeLeftGiven = true;
    } else if (key == "max_memory") {
        session.maxMemory = std::max<int64_t>(value, 0);
        if (session.started)
            EnsureTable();
    } else if (key == "hash_size") {
        session.hashSizeKiB = std::max<int64_t>(value, 0);
        if (session.started)
            EnsureTable();
    } else if (key == "max_depth") {
        session.maxDepth = static_cast<int>(std::clamp<int64_t>(value, 0, MaxSearchDepth));
    } else if (key == "max_node") {
        session.maxNodes = static_cast<uint64_t>(std::max<int64_t>(value, 0));
    } else if (key == "rule") {
        session.ruleCode = static_cast<int>(std::clamp<int64_t>(value, 0, 255));
        if ((session.ruleCode & RuleContinuous) != 0)
            session.ruleNoticeDue = true;
        ApplyRule();
    } else if (key == "zelvora_rule_blind") {
        session.ruleBlind = value != 0;
        ApplyRule();
    } else if (key == "game_type") {
        session.gameType = static_cast<int>(std::clamp<int64_t>(value, -1, 255));
    } else if (key == "show_detail") {
        session.detailAsked = value != 0;
    } else if (key == "thread_num") {
        session.threadNum = static_cast<int>(std::clamp<int64_t>(value, 1, 1024));
    } else if (key == "pondering") {
        session.pondering = value != 0;
    } else if (key == "caution_factor") {
        session.cautionFactor = value;
    } else if (key == "time_increment") {
        session.timeIncrementMs = std::max<int64_t>(value, 0);
    }
}

// One command line; false once the engine is to end.
bool Dispatch(const CommandLine& c) {
    const std::string& w = c.word;
    if (w == "START" || w == "RECTSTART")
        CommandStart(w, c.rest);
    else if (w == "RESTART")
        CommandRestart();
    else if (w == "BEGIN")
        return CommandBegin();
    else if (w == "TURN")
        return CommandTurn(c.rest);
    else if (w == "BOARD")
        return CommandBoard();
    else if (w == "PLAY")
        CommandPlay(c.rest);
    else if (w == "TAKEBACK")
        CommandTakeback(c.rest);
    else if (w == "INFO")
        CommandInfo(c.rest);
    else if (w == "ABOUT")
        WriteLine(AboutText);
    else if (w == "SWAP2BOARD")
        return CommandSwap2Board();
    else if (w == "YXSHOWINFO")
        CommandShowInfo();
    else if (w == "YXSHOWFORBID")
        CommandShowForbid();
    else if (w == "YXBOARD")
        CommandYxBoard();
    else if (w == "YXNBEST")
        return CommandNBest(c.rest);
    else if (w == "YXHASHCLEAR")
        ClearEngine(engine);
    else if (w == "STOP" || w == "YXSTOP")
        ; // no search runs: nothing to stop
    else if (w == "END")
        return false;
    else
        WriteLine("UNKNOWN " + w.substr(0, 40));
    return true;
}

} // namespace

bool RealtimeReports() {
    return session.detailAsked && session.gameType != GameTypeTournament &&
           session.gameType != GameTypeNetworkTournament;
}

size_t TableBytesFor(int64_t maxMemory) {
    const int64_t limit = maxMemory > 0 ? maxMemory : DefaultMaxMemory;
    const int64_t left =
        static_cast<int64_t>(static_cast<double>(limit) * TableMemoryShare) - ProcessBaseBytes;
    return PowerOfTwoBelow(std::max(left, MinimumTableBytes));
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
    session = Session{};
    engine.board = Board{};
    engine.board.tables = &TablesFor(Rule::Freestyle);
    engine.tt = TranspositionTable{};
    engine.rootMoves.clear();
    engine.onBestMove = nullptr;
    ClearEngine(engine);
}

int ProtocolLoop() {
    StartInputReader(QueueLine);
    std::string line;
    while (ReadLine(line)) {
        const CommandLine command = SplitCommand(line);
        if (command.word.empty())
            continue;
        if (!Dispatch(command))
            break;
    }
    StopInputReader();
    return 0;
}

} // namespace plus
