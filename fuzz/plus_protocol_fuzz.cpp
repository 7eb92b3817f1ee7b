// Feeds arbitrary bytes to Zelvora Plus's protocol loop in-process, with its
// reader thread, search and swap2 decisions, and checks what a manager relies
// on: the loop ends with exit code 0; every line written is one of the
// engine's own forms; a move request that is complete gets an answer; every
// move the engine plays, suggests or lays lies on a cell of the board that
// was empty; the board after every command is what its stones make it; and
// the replies do not depend on how the input is cut into reads.
//
// The input runs twice. The first run hands the bytes to the platform in reads
// of 1 to 13 bytes, so line ends fall across reads. The second runs the loop
// once per command (a block command with its lines up to DONE), which lets it
// look at the board before and after every command.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "common/scripted.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "plus/board.h"
#include "plus/commands.h"
#include "plus/protocol.h"
#include "plus/renju.h"

namespace {

using namespace plus;

// Searches dominate the cost of an input, so an input is cut once its move
// requests weigh this much; a swap2 decision judges dozens of positions at a
// fixed node budget, so it weighs as much as eight moves.
constexpr int MoveRequestWeightPerInput = 16;
constexpr int Swap2Weight = 8;

// Plus reads the clock at most every MaxClockInterval (1024) nodes, so ten
// readings a line allow at most some 10000 nodes, a few plies: with the classic
// engine's forty, inputs with many moves took over 10 s under the sanitizers.
constexpr uint32_t PlusTickReadsPerLine = 10;

[[noreturn]] void Fail(const char* what, std::string_view command, std::string_view reply) {
    fuzz::Fail("plus protocol fuzz", what, command, reply);
}

void UseBoundedClock() {
    fuzz::UseBoundedClock();
    scripted.tickReadsPerLine = PlusTickReadsPerLine;
}

bool IsBlockCommand(const std::string& word) {
    const CommandEntry* entry = FindCommand(word);
    return entry != nullptr && entry->block;
}

// Whether the command is answered with a cell of the board (or SWAP).
bool AsksMove(const std::string& word) {
    const CommandEntry* entry = FindCommand(word);
    return entry != nullptr && entry->asksMove;
}

bool IsEndLine(std::string_view line) {
    return SplitCommand(line).word == "END";
}

// The commands of the input: a line each, a block command with its lines up
// to and with DONE (or END, which ends the engine inside a block too).
std::vector<std::vector<std::string>> Commands(std::string_view input) {
    std::vector<std::vector<std::string>> commands;
    bool inBlock = false;
    for (const std::string& line : SplitIntoLines(input)) {
        if (inBlock) {
            commands.back().push_back(line);
            inBlock = UpperCase(Trim(line)) != "DONE" && !IsEndLine(line);
            continue;
        }
        commands.push_back({line});
        inBlock = IsBlockCommand(SplitCommand(line).word);
    }
    return commands;
}

int Weight(const std::vector<std::string>& command) {
    const CommandEntry* entry = FindCommand(SplitCommand(command.front()).word);
    if (entry == nullptr || !entry->searches)
        return 0;
    return entry->command == Command::Swap2Board ? Swap2Weight : 1;
}

// The input up to the end of the command that reaches the weight limit.
std::string_view UpToRequestLimit(std::string_view input) {
    LineSplitter splitter;
    std::string line;
    std::vector<std::string> block;
    int weight = 0;
    bool inBlock = false;
    for (size_t at = 0; at < input.size(); ++at) {
        splitter.Feed(input.substr(at, 1));
        while (splitter.NextLine(line)) {
            if (inBlock) {
                inBlock = UpperCase(Trim(line)) != "DONE";
                continue;
            }
            weight += Weight({line});
            if (weight >= MoveRequestWeightPerInput)
                return input.substr(0, at + 1);
            inBlock = IsBlockCommand(SplitCommand(line).word);
        }
    }
    return input;
}

// A turn without a time limit ("INFO timeout_turn 2147483647", the
// protocol's "no limit") is searched until a stop comes; such lines are left
// out of the input, so that every search ends by the bounded clock.
std::string WithBoundedTurns(std::string_view input) {
    const std::vector<std::string> lines = SplitIntoLines(input);
    std::string bounded;
    bool changed = false;
    for (const std::string& line : lines) {
        const CommandLine c = SplitCommand(line);
        int64_t value = 0;
        const size_t space = c.rest.find_first_of(" \t");
        if (c.word == "INFO" && space != std::string_view::npos &&
            UpperCase(c.rest.substr(0, space)) == "TIMEOUT_TURN" &&
            ParseInteger(c.rest.substr(space + 1), value) && value >= UnlimitedMs) {
            changed = true;
            continue;
        }
        bounded += line + "\r\n";
    }
    return changed ? bounded : std::string(input);
}

bool ParseCell(const std::string& text, Square& s) {
    static const std::regex cell("(0|[1-9]\\d?),(0|[1-9]\\d?)");
    std::smatch m;
    if (!std::regex_match(text, m, cell))
        return false;
    const int x = std::stoi(m[1]);
    const int y = std::stoi(m[2]);
    if (x >= engine.board.size || y >= engine.board.size)
        return false;
    s = MakeSquare(x, y);
    return true;
}

// YXSHOWFORBID's answer: FORBID, then two digits for each x and y.
bool ForbidLine(const std::string& line) {
    static const std::regex forbid("FORBID( (\\d{4})+)?");
    return std::regex_match(line, forbid);
}

// Every line the engine writes is one of these.
bool KnownLine(const std::string& line) {
    static const std::regex cells("\\d+,\\d+( \\d+,\\d+){0,2}");
    return line == "OK" || line == "SWAP" || line == AboutText || line.starts_with("ERROR ") ||
           line.starts_with("UNKNOWN ") || line.starts_with("MESSAGE ") || ForbidLine(line) ||
           std::regex_match(line, cells);
}

void CheckBoardConsistent(const std::string& command) {
    if (!brain.started)
        return;
    const Board& b = engine.board;
    const Board fresh = RecomputedBoard(b);
    if (b.hash != fresh.hash || b.toMove != fresh.toMove || b.classCount != fresh.classCount ||
        b.scoreSum != fresh.scoreSum || b.candidates != fresh.candidates ||
        b.lineKey != fresh.lineKey)
        Fail("the board is not what its stones make it", command, "");
    for (int i = 0; i < b.squareCount; ++i) {
        const Square s = b.squares[static_cast<size_t>(i)];
        if (IsEmpty(b, s) &&
            (b.pattern[0][static_cast<size_t>(s)] != fresh.pattern[0][static_cast<size_t>(s)] ||
             b.pattern[1][static_cast<size_t>(s)] != fresh.pattern[1][static_cast<size_t>(s)]))
            Fail("an empty cell's patterns are not what the stones make them", command, "");
    }
    int stones = 0;
    for (int i = 0; i < b.squareCount; ++i)
        stones += IsEmpty(b, b.squares[static_cast<size_t>(i)]) ? 0 : 1;
    if (stones != b.moveCount)
        Fail("the move record and the stones disagree", command, "");
}

// The replies to one command, given the board before it.
void CheckReplies(const std::vector<std::string>& command, const Board& before,
                  const std::string& output) {
    std::string shown;
    for (const std::string& line : command)
        shown += line + "|";
    if (!output.empty() && !output.ends_with("\r\n"))
        Fail("a reply does not end in CR LF", shown, output);
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        const size_t end = output.find("\r\n", at);
        lines.push_back(output.substr(at, end - at));
        at = end + 2;
    }
    std::vector<std::string> answers;
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos || !KnownLine(line))
            Fail("a line that is none of the engine's", shown, output);
        if (!line.starts_with("MESSAGE "))
            answers.push_back(line);
    }
    if (answers.size() > 1)
        Fail("one command got more than one answer", shown, output);

    const std::string word = SplitCommand(command.front()).word;
    const bool complete = !IsBlockCommand(word) || UpperCase(Trim(command.back())) == "DONE";
    const bool asksMove = AsksMove(word);
    if (asksMove && complete && answers.empty())
        Fail("a move request got no answer", shown, output);
    if (answers.empty() || answers[0].starts_with("ERROR ") || answers[0] == "SWAP")
        return;
    const std::string& answer = answers[0];
    if (word == "SWAP2BOARD") {
        std::vector<int64_t> f;
        if (!ParseNumbers(answer, f) || f.size() % 2 != 0)
            Fail("a swap2 answer that is not cells", shown, output);
        const int laid = static_cast<int>(f.size() / 2);
        const Board& b = engine.board;
        for (int k = 0; k < laid; ++k) {
            const Square s = b.history[static_cast<size_t>(b.moveCount - laid + k)];
            if (SquareX(s) != f[static_cast<size_t>(2 * k)] ||
                SquareY(s) != f[static_cast<size_t>(2 * k + 1)])
                Fail("a swap2 answer that the board does not hold", shown, output);
        }
        return;
    }
    if (!asksMove)
        return;
    Square s = NoSquare;
    if (!ParseCell(answer, s))
        Fail("a move request got no move of the board", shown, output);
    if (word == "YXNBEST") {
        // A suggestion, not played: an empty cell of the board as it was.
        if (!IsEmpty(engine.board, s) || engine.board.moveCount != before.moveCount)
            Fail("the n-best answer is on a stone or was played", shown, output);
        return;
    }
    const Board& b = engine.board;
    if (b.moveCount == 0 || b.history[static_cast<size_t>(b.moveCount - 1)] != s)
        Fail("the engine's move is not the last stone on the board", shown, output);
    if (word != "BOARD" && !IsEmpty(before, s))
        Fail("the engine moved onto a cell that was not empty", shown, output);
    // Renju: the position the engine moved from, its stone taken back.
    Board from = b;
    UndoMove(from);
    if (from.toMove == Black && ForbiddenPointsApply(from) && IsForbidden(from, s))
        Fail("Black moved onto a forbidden point", shown, output);
}

// The input in reads of varying size, a read ending after each command that
// searches (after its DONE for a block), as a manager sends the next command
// once the move has come: a stop or END in the same read as a move request
// acts on its search, which one command at a time never sees.
std::vector<std::string> ReadsAsAManagerSends(std::string_view input) {
    std::vector<std::string> chunks;
    size_t start = 0;
    size_t lineStart = 0;
    bool inBlock = false;
    bool blockSearches = false;
    for (size_t at = 0; at < input.size(); ++at) {
        if (input[at] != '\r' && input[at] != '\n')
            continue;
        const std::string_view line = input.substr(lineStart, at - lineStart);
        size_t end = at + 1;
        if (input[at] == '\r' && end < input.size() && input[end] == '\n')
            ++end;
        lineStart = end;
        at = end - 1;
        bool cut = false;
        if (inBlock) {
            if (UpperCase(Trim(line)) == "DONE" || IsEndLine(line)) {
                inBlock = false;
                cut = blockSearches;
            }
        } else {
            const CommandEntry* entry = FindCommand(SplitCommand(line).word);
            if (entry != nullptr && entry->block) {
                inBlock = true;
                blockSearches = entry->searches;
            } else {
                cut = entry != nullptr && entry->searches;
            }
        }
        if (cut) {
            for (std::string& chunk : fuzz::ReadsOfVaryingSize(input.substr(start, end - start)))
                chunks.push_back(std::move(chunk));
            start = end;
        }
    }
    for (std::string& chunk : fuzz::ReadsOfVaryingSize(input.substr(start)))
        chunks.push_back(std::move(chunk));
    return chunks;
}

std::string ReadsOfVaryingSize(std::string_view input) {
    PlatformUseScriptChunks(ReadsAsAManagerSends(input));
    StartUp();
    UseBoundedClock();
    if (ProtocolLoop() != 0)
        Fail("the loop did not end with exit code 0", "", "");
    return PlatformScriptOutput();
}

std::string OneCommandAtATime(std::string_view input) {
    PlatformUseScript("");
    StartUp();
    std::string output;
    for (const std::vector<std::string>& command : Commands(input)) {
        const Board before = engine.board;
        std::string text;
        for (const std::string& line : command)
            text += line + "\n";
        // The clock goes on from one command to the next, as in a single run.
        const uint32_t tick = scripted.tick;
        PlatformUseScript(text);
        scripted.tick = tick;
        UseBoundedClock();
        if (ProtocolLoop() != 0)
            Fail("the loop did not end with exit code 0", text, "");
        CheckReplies(command, before, PlatformScriptOutput());
        CheckBoardConsistent(text);
        output += PlatformScriptOutput();
        if (std::any_of(command.begin(), command.end(),
                        [](const std::string& line) { return IsEndLine(line); }))
            break;
    }
    return output;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bounded =
        WithBoundedTurns(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view input = UpToRequestLimit(bounded);
    const std::string whole = ReadsOfVaryingSize(input);
    const std::string byCommand = OneCommandAtATime(input);
    if (whole != byCommand)
        Fail("the replies depend on how the input is cut into reads", whole, byCommand);
    return 0;
}
