// zelvora-protocol-check: drives a real engine process through pipes, byte for
// byte, and checks what it writes and how it exits.
//
//   zelvora-protocol-check [--launcher PROGRAM] ENGINE TRANSCRIPT...
//   zelvora-protocol-check [--launcher PROGRAM] --game SEED ENGINE
//
// The first form plays each transcript (tests/README.md) against a
// fresh engine process. The second plays a whole game against a simple seeded
// opponent and checks that every reply is a legal move. With --launcher the
// engine is started as `PROGRAM ENGINE` (for example `wine pbrain-zelvora.exe`).
// Exit code 0 when every check passes, 1 when one fails, 2 on a usage error.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "classic/commands.h"
#include "common/splitmix.h"
#include "transcript.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Kills a hung engine; generous, since a loaded machine or wine may be slow.
constexpr auto OverallTimeout = std::chrono::seconds(60);
// Between two pieces of input, so that they reach the engine as separate reads.
constexpr auto PiecePause = std::chrono::milliseconds(50);
// A piece after a plain "~" goes once the engine has written every reply
// expected before it (as a manager sends after the reply), or after this
// long at most when the transcript lists a reply only after its command.
constexpr auto RepliesWait = std::chrono::seconds(40);

struct Engine {
    pid_t pid = -1;  // -1 once the process has been reaped
    int input = -1;  // our end of the engine's standard input
    int output = -1; // our end of the engine's standard output
    int status = 0;  // the wait status, once reaped
};

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool Spawn(const std::string& launcher, const std::string& enginePath, Engine& engine,
           std::string& error, bool nonBlockingInput = false) {
    int toEngine[2];
    int fromEngine[2];
    if (::pipe2(toEngine, O_CLOEXEC) != 0 || ::pipe2(fromEngine, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (nonBlockingInput)
        ::fcntl(toEngine[0], F_SETFL, ::fcntl(toEngine[0], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toEngine[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromEngine[1], STDOUT_FILENO);

    std::vector<std::string> words;
    if (!launcher.empty())
        words.push_back(launcher);
    words.push_back(enginePath);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const int status = posix_spawnp(&engine.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toEngine[0]);
    ::close(fromEngine[1]);
    engine.input = toEngine[1];
    engine.output = fromEngine[0];
    if (status != 0) {
        error = "cannot start " + words[0] + ": " + std::strerror(status);
        CloseFd(engine.input);
        CloseFd(engine.output);
        return false;
    }
    return true;
}

int MillisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// True once the engine process has ended (it is reaped then, its status kept).
bool HasExited(Engine& engine) {
    if (engine.pid < 0)
        return true;
    if (::waitpid(engine.pid, &engine.status, WNOHANG) != engine.pid)
        return false;
    engine.pid = -1;
    return true;
}

// Waits for the engine to exit, killing it once the deadline has passed.
// Returns the exit code, or describes how it ended otherwise.
bool WaitForExit(Engine& engine, Clock::time_point deadline, int& exitCode, std::string& how) {
    while (!HasExited(engine)) {
        if (Clock::now() >= deadline) {
            ::kill(engine.pid, SIGKILL);
            ::waitpid(engine.pid, &engine.status, 0);
            engine.pid = -1;
            how = "did not exit in time and was killed";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(engine.status)) {
        exitCode = WEXITSTATUS(engine.status);
        return true;
    }
    how = "was killed by signal " + std::to_string(WTERMSIG(engine.status));
    return false;
}

void KillEngine(Engine& engine) {
    CloseFd(engine.input);
    CloseFd(engine.output);
    if (engine.pid > 0) {
        ::kill(engine.pid, SIGKILL);
        int status = 0;
        ::waitpid(engine.pid, &status, 0);
        engine.pid = -1;
    }
}

// Writes the pieces (pausing between them), closes the engine's input, and
// collects everything it writes until it closes its output, or until it has
// exited and nothing is left to read (a helper process of a launcher may keep
// the pipe open). Reading goes on
// while writing, so a large input never blocks against a full output pipe.
// `before[i]`: the transcript up to the boundary before piece i (empty: the
// piece waits for no reply).
bool Converse(Engine& engine, const std::vector<std::string>& pieces,
              const std::vector<int>& pauses, std::string& output, Clock::time_point deadline,
              std::string& error, const std::vector<Transcript>& before = {}) {
    if (engine.input >= 0)
        ::fcntl(engine.input, F_SETFL, ::fcntl(engine.input, F_GETFL) | O_NONBLOCK);
    size_t piece = 0;
    size_t offset = 0;
    Clock::time_point resumeAt{};
    // A piece after "~ N" waits for output that came after the piece before,
    // then N ms more: the engine is known to be at work when it goes.
    size_t outputAtPiece = 0;
    bool awaitingOutput = false;
    int pauseAfterOutput = 0;
    bool awaitingReplies = false;
    Clock::time_point repliesGiveUp{};
    if (pieces.empty())
        CloseFd(engine.input);
    while (engine.input >= 0 || engine.output >= 0) {
        if (awaitingOutput && output.size() > outputAtPiece) {
            awaitingOutput = false;
            resumeAt = Clock::now() + std::chrono::milliseconds(pauseAfterOutput);
        }
        if (awaitingReplies) {
            std::string unused;
            if (Clock::now() >= repliesGiveUp || CheckOutput(before[piece], output, unused)) {
                awaitingReplies = false;
                resumeAt = Clock::now() + PiecePause;
            }
        }
        const bool pausing = awaitingOutput || awaitingReplies || Clock::now() < resumeAt;
        pollfd fds[2];
        nfds_t count = 0;
        int inputSlot = -1;
        int outputSlot = -1;
        if (engine.input >= 0 && !pausing) {
            inputSlot = static_cast<int>(count);
            fds[count++] = {engine.input, POLLOUT, 0};
        }
        if (engine.output >= 0) {
            outputSlot = static_cast<int>(count);
            fds[count++] = {engine.output, POLLIN, 0};
        }
        int wait = std::min(MillisecondsUntil(deadline), 20);
        if (pausing)
            wait = std::min(wait, MillisecondsUntil(resumeAt) + 1);
        if (Clock::now() >= deadline) {
            error =
                "the engine did not finish within " + std::to_string(OverallTimeout.count()) + " s";
            return false;
        }
        const int ready = ::poll(fds, count, wait);
        if (ready < 0 && errno != EINTR) {
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (ready == 0 && engine.input < 0 && HasExited(engine)) {
            CloseFd(engine.output);
            break;
        }
        if (ready <= 0)
            continue;
        if (inputSlot >= 0 && fds[inputSlot].revents != 0) {
            const std::string& bytes = pieces[piece];
            ssize_t put = 0;
            if (offset < bytes.size())
                put = ::write(engine.input, bytes.data() + offset, bytes.size() - offset);
            if (put < 0 && errno != EAGAIN && errno != EINTR) {
                // The engine has stopped reading (it exited on END): the rest
                // of the input is never delivered, as with a real manager.
                CloseFd(engine.input);
            } else if (put >= 0) {
                offset += static_cast<size_t>(put);
                if (offset == bytes.size()) {
                    ++piece;
                    offset = 0;
                    if (piece == pieces.size()) {
                        CloseFd(engine.input);
                    } else if (piece < pauses.size() && pauses[piece] >= 0) {
                        awaitingOutput = true;
                        outputAtPiece = output.size();
                        pauseAfterOutput = pauses[piece];
                    } else if (piece < before.size() && !before[piece].steps.empty()) {
                        awaitingReplies = true;
                        repliesGiveUp = Clock::now() + RepliesWait;
                    } else {
                        resumeAt = Clock::now() + PiecePause;
                    }
                }
            }
        }
        if (outputSlot >= 0 && fds[outputSlot].revents != 0) {
            char buffer[65536];
            const ssize_t got = ::read(engine.output, buffer, sizeof buffer);
            if (got > 0)
                output.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                CloseFd(engine.output);
        }
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

bool RunTranscript(const std::string& launcher, const std::string& enginePath,
                   const std::string& path) {
    std::string text;
    std::string error;
    Transcript transcript;
    if (!ReadFile(path, text)) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    if (!ParseTranscript(text, transcript, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    Engine engine;
    if (!Spawn(launcher, enginePath, engine, error, transcript.stdinNonBlocking)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // A closed standard output: every reply the engine writes fails.
    if (transcript.stdoutClosed)
        CloseFd(engine.output);

    const auto deadline = Clock::now() + OverallTimeout;
    std::string output;
    // What each piece after a plain "~" waits for: the transcript up to it.
    std::vector<Transcript> before{Transcript{}};
    Transcript prefix;
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::PieceEnd)
            before.push_back(prefix);
        prefix.steps.push_back(step);
    }
    if (!Converse(engine, InputPieces(transcript), PiecePauses(transcript), output, deadline, error,
                  before)) {
        KillEngine(engine);
        std::fprintf(stderr, "%s: %s\n  output so far: %s\n", path.c_str(), error.c_str(),
                     Escape(output.substr(0, 3000)).c_str());
        return false;
    }
    int exitCode = -1;
    std::string how;
    const bool exited = WaitForExit(engine, deadline, exitCode, how);

    bool ok = true;
    if (!exited) {
        std::fprintf(stderr, "%s: the engine %s (expected exit code %d)\n", path.c_str(),
                     how.c_str(), transcript.expectedExit);
        ok = false;
    } else if (exitCode != transcript.expectedExit) {
        std::fprintf(stderr, "%s: exit code %d, expected %d\n", path.c_str(), exitCode,
                     transcript.expectedExit);
        ok = false;
    }
    std::string report;
    if (!transcript.stdoutClosed && !CheckOutput(transcript, output, report)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), report.c_str());
        ok = false;
    }
    if (ok)
        std::printf("%s: ok (%zu bytes out, exit %d)\n", path.c_str(), output.size(), exitCode);
    return ok;
}

// ---------------------------------------------------------------------------
// Game mode

int RandomBelow(uint64_t& state, int bound) {
    return static_cast<int>(SplitMix64(state) % static_cast<uint64_t>(bound));
}

constexpr int EngineStone = 1;
constexpr int OpponentStone = 2;

// A cell where `owner` completes five, or false when there is none.
bool FindFive(CheckerBoard& board, int owner, int& x, int& y) {
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            if (!board.IsEmpty(i, j))
                continue;
            board.cells[i][j] = owner;
            const bool five = board.MakesFive(i, j, owner);
            board.cells[i][j] = 0;
            if (five) {
                x = i;
                y = j;
                return true;
            }
        }
    }
    return false;
}

// Length of the run of `owner` that a stone at the empty cell (x, y) would make
// along (dx, dy), and how many of its two ends stay open.
int RunThrough(const CheckerBoard& board, int x, int y, int dx, int dy, int owner, int& open) {
    auto holds = [&](int i, int j, int code) {
        return i >= 0 && i < 20 && j >= 0 && j < 20 && board.cells[i][j] == code;
    };
    int run = 1;
    open = 0;
    for (int side : {1, -1}) {
        int k = 1;
        while (holds(x + side * k * dx, y + side * k * dy, owner))
            ++k;
        run += k - 1;
        open += holds(x + side * k * dx, y + side * k * dy, 0) ? 1 : 0;
    }
    return run;
}

// The scripted opponent: completes its own five, else blocks the engine's,
// else plays the empty cell near the stones that best lengthens its own lines
// and cuts the engine's, with a random share so that every seed plays its own
// game (near the centre on an empty board). A weak player on purpose: it
// exists to make the engine move through varied positions.
void OpponentMove(CheckerBoard& board, uint64_t& random, int& x, int& y) {
    if (FindFive(board, OpponentStone, x, y) || FindFive(board, EngineStone, x, y))
        return;
    static constexpr int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
    int64_t best = -1;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            if (!board.IsEmpty(i, j))
                continue;
            bool near = false;
            for (int di = -2; di <= 2 && !near; ++di)
                for (int dj = -2; dj <= 2 && !near; ++dj)
                    near = i + di >= 0 && i + di < 20 && j + dj >= 0 && j + dj < 20 &&
                           board.cells[i + di][j + dj] != 0;
            if (!near)
                continue;
            int64_t value = 0;
            for (const auto& step : steps) {
                for (int owner : {OpponentStone, EngineStone}) {
                    int open = 0;
                    const int run = RunThrough(board, i, j, step[0], step[1], owner, open);
                    if (open > 0)
                        value += int64_t{run} * run * run * open;
                }
            }
            value = value * 4 + RandomBelow(random, 40);
            if (value > best) {
                best = value;
                x = i;
                y = j;
            }
        }
    }
    if (best < 0) {
        x = 7 + RandomBelow(random, 6);
        y = 7 + RandomBelow(random, 6);
    }
}

class Game {
public:
    Game(Engine& engine) : engine_(engine) {}

    bool Send(const std::string& line) {
        log_ += "> " + line + "\n";
        const std::string bytes = line + "\r\n";
        size_t offset = 0;
        while (offset < bytes.size()) {
            const ssize_t put =
                ::write(engine_.input, bytes.data() + offset, bytes.size() - offset);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return Fail("cannot send \"" + line + "\": " + std::strerror(errno));
            offset += static_cast<size_t>(put);
        }
        return true;
    }

    // Reads one reply line (up to LF) within the overall timeout.
    bool Receive(std::string& reply) {
        const auto deadline = Clock::now() + OverallTimeout;
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                reply = buffer_.substr(0, end + 1);
                buffer_.erase(0, end + 1);
                log_ += "< " + Escape(reply) + "\n";
                // As a manager does, pass over what the brain tells the user.
                if (reply.rfind("MESSAGE ", 0) == 0 || reply.rfind("DEBUG ", 0) == 0)
                    continue;
                return true;
            }
            pollfd fd{engine_.output, POLLIN, 0};
            const int ready = ::poll(&fd, 1, MillisecondsUntil(deadline));
            if (ready == 0 || Clock::now() >= deadline)
                return Fail("no reply within " + std::to_string(OverallTimeout.count()) + " s");
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(std::string("poll: ") + std::strerror(errno));
            }
            char chunk[4096];
            const ssize_t got = ::read(engine_.output, chunk, sizeof chunk);
            if (got == 0)
                return Fail("the engine closed its output; pending: \"" + Escape(buffer_) + "\"");
            if (got > 0)
                buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // Sends a move request and checks the answer: a legal move on an empty cell.
    bool EngineMoves(const std::string& request, int& x, int& y) {
        const auto start = Clock::now();
        std::string reply;
        if (!Send(request) || !Receive(reply))
            return false;
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        slowestReply_ = std::max<int64_t>(slowestReply_, took);
        if (!ParseMoveReply(reply, x, y))
            return Fail("\"" + request + "\" was answered with \"" + Escape(reply) +
                        "\", not a move x,y on the board");
        if (!board.IsEmpty(x, y))
            return Fail("\"" + request + "\" was answered with the occupied cell " +
                        std::to_string(x) + "," + std::to_string(y));
        board.cells[x][y] = EngineStone;
        ++engineMoves;
        return true;
    }

    bool Fail(const std::string& why) {
        if (failure_.empty())
            failure_ = why;
        return false;
    }

    // Bytes read from the engine after its last reply.
    const std::string& unread() const { return buffer_; }
    const std::string& failure() const { return failure_; }
    const std::string& log() const { return log_; }
    int64_t slowestReply() const { return slowestReply_; }

    CheckerBoard board;
    int engineMoves = 0;

private:
    Engine& engine_;
    std::string buffer_;
    std::string log_;
    std::string failure_;
    int64_t slowestReply_ = 0;
};

// The words of the game mode, from the classic engine's command table.
using classic::CommandId;
std::string Word(CommandId id) {
    return std::string(classic::CommandOf(id).word);
}

std::string MoveText(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// Plays the opening the seed picks; on return it is the opponent's turn.
bool PlayOpening(Game& game, uint64_t seed, uint64_t& random, int& x, int& y) {
    switch (seed % 3) {
        case 0: // the opponent opens
            OpponentMove(game.board, random, x, y);
            game.board.cells[x][y] = OpponentStone;
            return game.EngineMoves(Word(CommandId::Turn) + " " + MoveText(x, y), x, y);
        case 1: // the engine opens at the centre
            if (!game.EngineMoves(Word(CommandId::Begin), x, y))
                return false;
            if (x != 10 || y != 10)
                return game.Fail(Word(CommandId::Begin) + " was answered with " + MoveText(x, y) +
                                 ", not 10,10");
            return true;
        default: { // a position given as a board block
            if (!game.Send(Word(CommandId::BoardBlock)))
                return false;
            const int pairs = 1 + RandomBelow(random, 3);
            for (int k = 0; k < 2 * pairs + 1; ++k) {
                const int stoneOwner = k % 2 == 0 ? OpponentStone : EngineStone;
                do {
                    x = 6 + RandomBelow(random, 8);
                    y = 6 + RandomBelow(random, 8);
                } while (!game.board.IsEmpty(x, y));
                game.board.cells[x][y] = stoneOwner;
                if (!game.Send(MoveText(x, y) + "," + std::to_string(stoneOwner)))
                    return false;
            }
            return game.EngineMoves(Word(CommandId::Done), x, y);
        }
    }
}

// The final position, one line per y, x growing to the right: X the engine,
// O the opponent.
std::string Diagram(const CheckerBoard& board) {
    std::string text;
    for (int y = 0; y < 20; ++y) {
        text += "  ";
        for (int x = 0; x < 20; ++x)
            text += ".XO"[board.cells[x][y]];
        text += '\n';
    }
    return text;
}

bool RunGame(const std::string& launcher, const std::string& enginePath, uint64_t seed) {
    Engine engine;
    std::string error;
    if (!Spawn(launcher, enginePath, engine, error)) {
        std::fprintf(stderr, "game %llu: %s\n", static_cast<unsigned long long>(seed),
                     error.c_str());
        return false;
    }
    uint64_t random = seed;
    Game game(engine);
    const char* result = "the board is full";
    int x = 0;
    int y = 0;
    std::string reply;
    bool ok = game.Send(Word(CommandId::Start) + " 20") && game.Receive(reply);
    if (ok && reply != "OK\r\n")
        ok = game.Fail(Word(CommandId::Start) + " was answered with \"" + Escape(reply) + "\"");
    ok = ok && game.Send(Word(CommandId::Info) + " timeout_turn 1000") &&
         game.Send(Word(CommandId::Info) + " timeout_match 180000");
    ok = ok && PlayOpening(game, seed, random, x, y);
    while (ok) {
        if (game.board.MakesFive(x, y, EngineStone)) {
            result = "the engine made five";
            break;
        }
        if (game.board.IsFull())
            break;
        OpponentMove(game.board, random, x, y);
        game.board.cells[x][y] = OpponentStone;
        if (game.board.MakesFive(x, y, OpponentStone)) {
            result = "the opponent made five";
            break;
        }
        if (game.board.IsFull())
            break;
        ok = game.EngineMoves(Word(CommandId::Turn) + " " + MoveText(x, y), x, y);
    }

    // The game is over: END must end the process at once, silently, with 0.
    std::string after = game.unread();
    int exitCode = -1;
    std::string how;
    if (ok) {
        ok = game.Send(Word(CommandId::End));
        CloseFd(engine.input);
        const auto deadline = Clock::now() + OverallTimeout;
        ok = ok && Converse(engine, {}, {}, after, deadline, error);
        if (ok && !after.empty())
            ok = game.Fail("the engine wrote \"" + Escape(after) + "\" after the game");
        if (ok && !WaitForExit(engine, deadline, exitCode, how))
            ok = game.Fail("after END the engine " + how);
        if (ok && exitCode != 0)
            ok = game.Fail("exit code " + std::to_string(exitCode) + " after END");
        if (!error.empty())
            game.Fail(error);
    }
    KillEngine(engine);
    if (!ok) {
        std::fprintf(stderr, "game %llu: %s\n%s", static_cast<unsigned long long>(seed),
                     game.failure().c_str(), game.log().c_str());
        return false;
    }
    std::printf("game %llu: ok, %s after %d engine moves (slowest reply %lld ms)\n",
                static_cast<unsigned long long>(seed), result, game.engineMoves,
                static_cast<long long>(game.slowestReply()));
    std::printf("%s", Diagram(game.board).c_str());
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: zelvora-protocol-check [--launcher PROGRAM] ENGINE TRANSCRIPT...\n"
                         "       zelvora-protocol-check [--launcher PROGRAM] --game SEED ENGINE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A write to an engine that has gone must fail, not kill the checker.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string launcher;
    size_t next = 0;
    if (args.size() >= 2 && args[0] == "--launcher") {
        launcher = args[1];
        next = 2;
    }
    if (args.size() == next + 3 && args[next] == "--game") {
        char* end = nullptr;
        const unsigned long long seed = std::strtoull(args[next + 1].c_str(), &end, 10);
        if (args[next + 1].empty() || *end != '\0')
            return Usage();
        return RunGame(launcher, args[next + 2], seed) ? 0 : 1;
    }
    if (args.size() < next + 2 || args[next].starts_with("--"))
        return Usage();
    bool ok = true;
    for (size_t i = next + 1; i < args.size(); ++i)
        ok = RunTranscript(launcher, args[next], args[i]) && ok;
    return ok ? 0 : 1;
}
