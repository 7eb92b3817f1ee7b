#include "plus/protocol.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "common/ticks.h"
#include "plus/commands.h"
#include "plus/parallel.h"
#include "plus/stop_control.h"

namespace plus {

Session session;
Brain brain;
Engine& engine = brain.engine;

namespace {

// The INFO rule bits.
constexpr int RuleExactFive = 1;
constexpr int RuleContinuous = 2;
constexpr int RuleRenju = 4;
constexpr int RuleCaro = 8;

// Whether the line is END (in any letter case, whatever follows the word).
bool IsEnd(std::string_view line) {
    const CommandEntry* entry = FindCommand(SplitCommand(line).word);
    return entry != nullptr && entry->command == Command::End;
}

bool IsDone(std::string_view line) {
    return UpperCase(Trim(line)) == "DONE";
}

// The reader thread's own record: whether the lines it has queued leave a
// stone block open (a block's lines are stones, not commands).
bool readerInBlock = false;

// The reader thread's look at each line, in the order of the input (see
// stop_control.h): END acts at once wherever it comes, is queued even past
// the budget, and nothing after it is read; a stop outside a block acts on
// the search it is meant for and is not queued; every other line is queued
// while it fits, the commands that search counted.
LineFate QueueLine(const std::string& line, bool fits) {
    if (IsEnd(line)) {
        EndRead(engine.stop);
        return LineFate::Last;
    }
    if (readerInBlock) {
        if (!fits)
            return LineFate::Refused;
        readerInBlock = !IsDone(line);
        return LineFate::Queue;
    }
    const CommandEntry* entry = FindCommand(SplitCommand(line).word);
    if (entry != nullptr &&
        (entry->command == Command::Stop || entry->command == Command::YxStop)) {
        StopRead(engine.stop);
        return LineFate::Consumed;
    }
    if (!fits)
        return LineFate::Refused;
    if (entry != nullptr && entry->block)
        readerInBlock = true;
    if (entry != nullptr && entry->searches)
        SearchCommandRead();
    return LineFate::Queue;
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

void StartGame(int size) {
    session.engineColor = Black;
    session.timeUsedMs = 0;
    NewGame(brain, size);
}

bool RequireGame() {
    if (!brain.started)
        Error("no game started: send START first");
    return brain.started;
}

// "x,y" (or "x y") of a cell on the board.
bool ReadCell(std::string_view text, Square& s) {
    std::vector<int64_t> f;
    if (!ParseNumbers(text, f) || f.size() != 2 || f[0] < 0 || f[1] < 0 ||
        f[0] >= brain.boardSize || f[1] >= brain.boardSize)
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
    reason += std::to_string(brain.boardSize) + "x" + std::to_string(brain.boardSize);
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
    session.engineColor = engine.board.toMove;
    std::function<void(Square)> listener;
    std::function<void(const SearchReport&)> reports;
    if (RealtimeReports()) {
        listener = [](Square s) { Message("REALTIME BEST " + SquareText(s)); };
        reports = [](const SearchReport& report) { Message(ReportText(report)); };
    }
    const ThinkResult result = ThinkMove(brain, MoveLimits(), listener, reports);
    if (result.ended)
        return false;
    const SearchReport& report = result.report;
    session.timeUsedMs += report.timeMs;
    WriteRuleNotice();
    Message(ReportText(report));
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
    StartGame(static_cast<int>(size));
    WriteLine("OK");
}

void CommandRestart() {
    if (!RequireGame())
        return;
    StartGame(brain.boardSize);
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
    Play(brain, s);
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
    Play(brain, s);
    WriteLine(SquareText(s));
}

// TAKEBACK x,y: that stone leaves the board and its side is to move again.
void CommandTakeback(std::string_view args) {
    Square s = NoSquare;
    if (!RequireGame() || !CellArgument("TAKEBACK", args, s))
        return;
    if (!Takeback(brain, s)) {
        Error("TAKEBACK " + SquareText(s) + ": there is no stone there");
        return;
    }
    WriteLine("OK");
}

// A block of stone lines up to DONE: "x,y,owner" (BOARD, YXBOARD; owner 1 the
// engine, 2 the opponent, 3 a mark that places no stone) or "x,y" in the
// order of play (SWAP2BOARD, where any owner field is passed over).
struct StoneBlock {
    bool complete = false; // DONE was read
    bool ended = false;    // END was read in it: the engine is to end
    std::string fault;     // the first bad line, if any
    std::vector<std::pair<Square, int>> stones;
};

StoneBlock ReadStoneBlock(bool ownerField) {
    StoneBlock block;
    std::vector<Square> seen;
    std::string line;
    while (ReadLine(line)) {
        const std::string_view text = Trim(line);
        if (IsDone(text)) {
            block.complete = true;
            break;
        }
        if (IsEnd(text)) {
            block.ended = true;
            break;
        }
        // Empty lines (CR CR LF line ends) are passed over, as between commands.
        if (text.empty() || !block.fault.empty())
            continue;
        std::vector<int64_t> f;
        const bool parsed = ParseNumbers(text, f) && f.size() >= 2 && f.size() <= 3 &&
                            (f.size() == 3 || !ownerField);
        Square s = NoSquare;
        if (!parsed || f[0] < 0 || f[1] < 0 || f[0] >= brain.boardSize || f[1] >= brain.boardSize) {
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
    std::vector<Stone> stones;
    for (const auto& [s, owner] : block.stones)
        stones.push_back({s, owner == 1 ? us : Opponent(us)});
    SetPosition(brain, stones, us);
    return true;
}

// The whole block is read even before START, so that its lines are not
// taken for commands; true when it is complete and a game is on.
bool ReadBlockOfGame(bool ownerField, StoneBlock& block) {
    block = ReadStoneBlock(ownerField);
    return block.complete && RequireGame();
}

// The three block commands: false once the engine is to end (END in the
// block, or during the search).
bool CommandBoard() {
    StoneBlock block;
    if (!ReadBlockOfGame(true, block))
        return !block.ended;
    return !SetBoardFromBlock(block) || AnswerMove();
}

bool CommandYxBoard() {
    StoneBlock block;
    if (ReadBlockOfGame(true, block))
        SetBoardFromBlock(block);
    return !block.ended;
}

bool CommandSwap2Board() {
    StoneBlock block;
    if (!ReadBlockOfGame(false, block))
        return !block.ended;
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
    // The decision keeps within the turn's hard limit.
    const TimePlan turn = MoveLimits().plan;
    const int64_t budgetMs = turn.timed ? std::max<int64_t>(turn.maximumMs, 1) : 0;
    const Swap2Result result = DecideSwap2Move(brain, stones, budgetMs);
    if (result.ended)
        return false;
    const Swap2Answer& answer = result.answer;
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

// YXNBEST n: the n best moves (engine.h: ThinkNBest), each reported in a
// MESSAGE line; the answer is the best of them, which is not played.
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
    const int count = static_cast<int>(std::min<int64_t>(n, MaxMoves));
    const NBestResult result = ThinkNBest(brain, count, MoveLimits());
    if (result.ended)
        return false;
    for (size_t i = 0; i < result.reports.size(); ++i) {
        const SearchReport& report = result.reports[i];
        Message("NBEST " + std::to_string(i + 1) + " " + SquareText(report.best) + " " +
                ReportText(report));
    }
    WriteLine(SquareText(result.reports.empty() ? NoSquare : result.reports[0].best));
    return true;
}

// YXSHOWFORBID: Black's forbidden points for a GUI to mark, as Yixin-Board
// reads them: "FORBID" and each point's x and y in two digits, all in one
// line ("FORBID 0708" is 7,8); "FORBID" alone when there is none or the
// rule has none.
void CommandShowForbid() {
    std::string line = "FORBID ";
    Square points[MaxMoves];
    const int n = BrainForbiddenPoints(brain, points);
    for (int i = 0; i < n; ++i) {
        for (int coordinate : {SquareX(points[i]), SquareY(points[i])}) {
            line += static_cast<char>('0' + coordinate / 10);
            line += static_cast<char>('0' + coordinate % 10);
        }
    }
    WriteLine(Trim(line));
}

// The most search threads INFO thread_num may ask for: the machine's
// hardware threads, where the build can start threads at all.
int MaxThreads() {
    return SearchThreadsAvailable ? std::clamp(HardwareThreads(), 1, MaxSearchThreads) : 1;
}

// INFO thread_num: the threads of the next searches; a count out of 1 up to
// the machine's is brought into it, and the manager is told.
void SetThreadNum(int64_t asked) {
    const int threads = static_cast<int>(std::clamp<int64_t>(asked, 1, MaxThreads()));
    if (threads != asked)
        Message("thread_num " + std::to_string(asked) + " is out of 1.." +
                std::to_string(MaxThreads()) + ": searching on " + std::to_string(threads) +
                (threads == 1 ? " thread" : " threads"));
    SetThreads(brain, threads);
}

void CommandShowInfo() {
    session.detailAsked = true;
    Message("INFO MAX_THREAD_NUM " + std::to_string(MaxThreads()));
    Message("INFO MAX_HASH_SIZE " +
            std::to_string(TableBytesFor(brain.maxMemory, engine.threads) / 1024));
}

// An INFO value: a decimal integer, one too large for 64 bits read as the
// largest (or, negative, the smallest) that fits; every key clamps it again
// to its own range.
bool ReadInfoValue(std::string_view text, int64_t& value) {
    if (ParseInteger(text, value))
        return true;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = negative ? INT64_MIN : INT64_MAX;
    return true;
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
    int64_t value = 0;
    if (!ReadInfoValue(text, value))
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
        SetMaxMemory(brain, value);
    } else if (key == "hash_size") {
        SetHashSize(brain, value);
    } else if (key == "max_depth") {
        session.maxDepth = static_cast<int>(std::clamp<int64_t>(value, 0, MaxSearchDepth));
    } else if (key == "max_node") {
        session.maxNodes = static_cast<uint64_t>(std::max<int64_t>(value, 0));
    } else if (key == "rule") {
        session.ruleCode = static_cast<int>(std::clamp<int64_t>(value, 0, 255));
        if ((session.ruleCode & RuleContinuous) != 0)
            session.ruleNoticeDue = true;
        SetRule(brain, RuleOf(session.ruleCode), brain.ruleBlind);
    } else if (key == "zelvora_rule_blind") {
        SetRule(brain, RuleOf(session.ruleCode), value != 0);
    } else if (key == "game_type") {
        session.gameType = static_cast<int>(std::clamp<int64_t>(value, -1, 255));
    } else if (key == "show_detail") {
        session.detailAsked = value != 0;
    } else if (key == "thread_num") {
        SetThreadNum(value);
    }
    // pondering, caution_factor, time_increment and folder change nothing
    // (no pondering, the time plan takes no increment, no file is written),
    // as any other key.
}

// A known command; false once the engine is to end.
bool Answer(const CommandEntry& entry, const CommandLine& c) {
    switch (entry.command) {
        case Command::Start:
        case Command::RectStart: CommandStart(entry.word, c.rest); break;
        case Command::Restart: CommandRestart(); break;
        case Command::Begin: return CommandBegin();
        case Command::Turn: return CommandTurn(c.rest);
        case Command::Board: return CommandBoard();
        case Command::Play: CommandPlay(c.rest); break;
        case Command::Takeback: CommandTakeback(c.rest); break;
        case Command::Info: CommandInfo(c.rest); break;
        case Command::About: WriteLine(AboutText); break;
        case Command::Swap2Board: return CommandSwap2Board();
        case Command::YxShowInfo: CommandShowInfo(); break;
        case Command::YxShowForbid: CommandShowForbid(); break;
        case Command::YxBoard: return CommandYxBoard();
        case Command::YxNBest: return CommandNBest(c.rest);
        case Command::YxHashClear: ClearHash(brain); break;
        case Command::Stop:
        case Command::YxStop: break; // no search runs: nothing to stop
        case Command::End: return false;
    }
    return true;
}

// One command line; false once the engine is to end.
bool Dispatch(const CommandLine& c) {
    const CommandEntry* entry = FindCommand(c.word);
    if (entry == nullptr) {
        WriteLine("UNKNOWN " + c.word.substr(0, 40));
        return true;
    }
    if (!entry->searches)
        return Answer(*entry, c);
    // A stop read after this command's line is meant for its search.
    TakeSearchCommand();
    const bool goOn = Answer(*entry, c);
    FinishSearchCommand();
    return goOn;
}

} // namespace

bool RealtimeReports() {
    return session.detailAsked && session.gameType != GameTypeTournament &&
           session.gameType != GameTypeNetworkTournament;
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
    ResetBrain(brain);
    ResetStopControl();
    readerInBlock = false;
}

int ProtocolLoop() {
    // The reader's look starts afresh with each run of the loop (a bench or
    // a host runs it again after END or a dry input).
    ResetStopControl();
    readerInBlock = false;
    StartInputReader(QueueLine);
    std::string line;
    while (ReadLine(line)) {
        size_t refused = 0;
        if (TakeInputRefusals(refused))
            Message("input read ahead past its budget of " + std::to_string(ReadAheadMaxLines) +
                    " lines or " + std::to_string(ReadAheadMaxBytes) +
                    " bytes: " + std::to_string(refused) +
                    " lines refused so far, and more until the engine has read what it holds");
        const CommandLine command = SplitCommand(line);
        if (command.word.empty())
            continue;
        const bool goOn = Dispatch(command);
        if (!brain.notice.empty()) {
            Message(brain.notice);
            brain.notice.clear();
        }
        if (!goOn)
            break;
    }
    StopInputReader();
    return 0;
}

} // namespace plus
