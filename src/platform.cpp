#include "platform.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <chrono>
#include <csignal>

#include <poll.h>
#include <unistd.h>
#endif

Platform platform;

void LineSplitter::Feed(std::string_view bytes) {
    if (pendingStart > 0 && pendingStart == pending.size()) {
        pending.clear();
        pendingStart = 0;
    }
    pending.append(bytes);
}

bool LineSplitter::NextLine(std::string& line) {
    while (pendingStart < pending.size()) {
        const char c = pending[pendingStart++];
        if (afterCr) {
            afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            afterCr = (c == '\r');
            line.swap(current);
            current.clear();
            overlong = false;
            return true;
        }
        if (current.size() < MaxLineLength)
            current.push_back(c);
        else
            overlong = true;
    }
    pending.clear();
    pendingStart = 0;
    return false;
}

bool LineSplitter::HasPending() const {
    size_t start = pendingStart;
    // The LF of a CR LF pair whose CR has ended a line is no input.
    if (afterCr && start < pending.size() && pending[start] == '\n')
        ++start;
    return start < pending.size();
}

bool LineSplitter::FinalLine(std::string& line) {
    if (current.empty() && !overlong)
        return false;
    line.swap(current);
    current.clear();
    overlong = false;
    return true;
}

std::vector<std::string> SplitIntoLines(std::string_view text) {
    LineSplitter splitter;
    splitter.Feed(text);
    std::vector<std::string> lines;
    std::string line;
    while (splitter.NextLine(line))
        lines.push_back(line);
    if (splitter.FinalLine(line))
        lines.push_back(line);
    return lines;
}

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The operating system's side of the real mode, one small function for each
// service; everything above and below them is shared by both systems.
#ifdef _WIN32

// Reads what the input has, up to `size` bytes; 0 at the end of input. A pipe
// whose writer has closed reports ERROR_BROKEN_PIPE; any failure ends the
// input, so a lasting error cannot keep the loop spinning.
size_t SystemRead(char* buffer, size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return 0;
    DWORD got = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(size), &got, nullptr))
        return 0;
    return got;
}

// Writes the bytes as they are: the handle knows no text mode, so CR LF stays
// CR LF. False when the output has gone.
bool SystemWrite(const char* data, size_t size) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return false;
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(output, data, static_cast<DWORD>(size), &put, nullptr) || put == 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

uint32_t SystemTick() {
    return GetTickCount();
}

// A pipe cannot be waited on, so it is looked at every millisecond; a console
// handle is signalled when it has input. Anything else (a file) never waits.
void SystemWaitForInput(uint32_t milliseconds) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return;
    switch (GetFileType(input)) {
        case FILE_TYPE_CHAR: WaitForSingleObject(input, milliseconds); return;
        case FILE_TYPE_PIPE: {
            const DWORD start = GetTickCount();
            for (;;) {
                DWORD available = 0;
                if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) ||
                    available > 0 || GetTickCount() - start >= milliseconds)
                    return;
                Sleep(1);
            }
        }
        default: return;
    }
}

// A fault must end the process quietly rather than open an error box that
// would leave the manager waiting for a reply.
uint64_t SystemPrepare() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(GetTickCount()) << 20) ^
           (static_cast<uint64_t>(GetCurrentProcessId()) << 40);
}

#else

size_t SystemRead(char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno == EINTR)
            continue;
        // A non-blocking input (a description shared with the manager) has
        // simply no bytes yet: wait for them instead of taking it for the end.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            ::poll(&input, 1, -1);
            continue;
        }
        return 0;
    }
}

bool SystemWrite(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

uint32_t SystemTick() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// poll reports the input readable when bytes wait and when it has ended.
void SystemWaitForInput(uint32_t milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ::poll(&input, 1, static_cast<int>(milliseconds));
}

// A closed output must not kill the process: the write then fails and is
// ignored.
uint64_t SystemPrepare() {
    std::signal(SIGPIPE, SIG_IGN);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(wall) << 1) ^
           (static_cast<uint64_t>(::getpid()) << 32);
}

#endif

// The state shared by the reader thread and the engine's thread. Allocated
// once and never freed: a real-mode reader still blocked in its read when the
// process ends must find it intact whatever exit has destroyed.
struct ReadAhead {
    std::mutex mutex;
    std::condition_variable lineQueued; // the engine waits for a line
    std::condition_variable tickMoved;  // a scripted reader waits for a chunk's tick
    std::deque<std::string> lines;
    bool active = false;  // written only by the engine's thread
    bool ended = false;   // the reader has read the end of the input
    bool closing = false; // scripted: the reader is to stop
    bool engineWaiting = false;
    bool readerWaiting = false;
    uint32_t lastArrival = 0; // scripted: the tick at which the last chunk arrived
    // The reader's own splitter: the real-mode reader may outlive `platform`.
    LineSplitter splitter;
    std::thread thread;
};

// Made by the first StartInputReader: the classic engine never reads ahead
// and allocates none of it.
ReadAhead* readAhead = nullptr;

ReadAhead& Ahead() {
    if (readAhead == nullptr)
        readAhead = new ReadAhead;
    return *readAhead;
}

bool ReadingAhead() {
    return readAhead != nullptr && readAhead->active;
}

bool TickBefore(uint32_t tick, uint32_t due) {
    return static_cast<int32_t>(tick - due) < 0;
}

// Scripted reading ahead: waits until the next chunk is due, or until the
// engine waits for a line with none queued, when the clock moves on to the
// chunk's tick at once. False when the reader is to stop.
bool WaitForChunk(ReadAhead& ahead, uint32_t delay) {
    std::unique_lock lock(ahead.mutex);
    const uint32_t due = ahead.lastArrival + delay;
    ahead.readerWaiting = true;
    while (!ahead.closing && (delay == ScriptWhenIdle || TickBefore(platform.scriptTick, due))) {
        if (ahead.engineWaiting && ahead.lines.empty()) {
            if (delay != ScriptWhenIdle)
                platform.scriptTick = due;
            break;
        }
        ahead.tickMoved.wait(lock);
    }
    ahead.readerWaiting = false;
    ahead.lastArrival = platform.scriptTick;
    return !ahead.closing;
}

bool SystemChunk(std::string& chunk) {
    char buffer[4096];
    const size_t got = SystemRead(buffer, sizeof buffer);
    if (got == 0)
        return false;
    chunk.assign(buffer, got);
    return true;
}

// One read of the input: a chunk of bytes, or false at the end of input.
bool ReadChunk(std::string& chunk) {
    if (platform.mode != PlatformReal) {
        if (platform.nextChunk >= platform.scriptChunks.size())
            return false;
        if (ReadingAhead() &&
            !WaitForChunk(Ahead(), platform.nextChunk < platform.scriptChunkDelays.size()
                                       ? platform.scriptChunkDelays[platform.nextChunk]
                                       : ScriptWhenIdle))
            return false;
        chunk = platform.scriptChunks[platform.nextChunk++];
        return true;
    }
    return SystemChunk(chunk);
}

} // namespace

namespace {

bool NextInputLine(std::string& line) {
    for (;;) {
        if (platform.splitter.NextLine(line))
            return true;
        if (platform.inputEnded)
            return false;
        std::string chunk;
        if (!ReadChunk(chunk)) {
            platform.inputEnded = true;
            // Queued input that has run dry is only paused: a line begun
            // waits for the rest of it in the next hand-over.
            if (platform.mode == PlatformQueued)
                return false;
            return platform.splitter.FinalLine(line);
        }
        platform.splitter.Feed(chunk);
    }
}

// The reader thread: every line of the input through the filter into the
// queue, then the end of input. The lines of one read go into the queue
// together, after the filter has seen them all: lines that came together
// never act on one another's search, so a script plays the same every time.
// A real-mode reader touches nothing of `platform`, which exit may destroy
// while the reader still waits in its read.
void ReaderLoop(InputFilter filter, bool scripted) {
    ReadAhead& ahead = Ahead();
    std::vector<std::string> batch;
    std::string line;
    bool ended = false;
    while (!ended) {
        std::string chunk;
        if (scripted ? ReadChunk(chunk) : SystemChunk(chunk)) {
            ahead.splitter.Feed(chunk);
        } else {
            ended = true;
        }
        batch.clear();
        while (ahead.splitter.NextLine(line))
            batch.push_back(line);
        if (ended && ahead.splitter.FinalLine(line))
            batch.push_back(line);
        std::erase_if(batch, [&](const std::string& l) { return filter != nullptr && !filter(l); });
        const std::lock_guard lock(ahead.mutex);
        for (std::string& l : batch)
            ahead.lines.push_back(std::move(l));
        if (!batch.empty())
            ahead.lineQueued.notify_all();
        if (ahead.closing)
            break;
    }
    const std::lock_guard lock(ahead.mutex);
    ahead.ended = true;
    ahead.lineQueued.notify_all();
}

// The engine's side of reading ahead: the next queued line, waiting for one.
bool QueuedLine(std::string& line) {
    ReadAhead& ahead = Ahead();
    std::unique_lock lock(ahead.mutex);
    while (ahead.lines.empty() && !ahead.ended) {
        ahead.engineWaiting = true;
        ahead.tickMoved.notify_all();
        ahead.lineQueued.wait(lock);
    }
    ahead.engineWaiting = false;
    if (ahead.lines.empty()) {
        platform.inputEnded = true;
        return false;
    }
    line = std::move(ahead.lines.front());
    ahead.lines.pop_front();
    if (platform.mode == PlatformScripted) {
        platform.lineTickReads = 0;
        platform.lineStartTick = platform.scriptTick;
    }
    return true;
}

} // namespace

void StartInputReader(InputFilter filter) {
    if (platform.mode == PlatformQueued) {
        platform.queuedFilter = filter;
        return;
    }
    ReadAhead& ahead = Ahead();
    StopInputReader();
    {
        const std::lock_guard lock(ahead.mutex);
        ahead.lines.clear();
        ahead.ended = false;
        ahead.closing = false;
        ahead.engineWaiting = false;
        ahead.readerWaiting = false;
        ahead.lastArrival = platform.scriptTick;
        ahead.splitter = LineSplitter{};
    }
    ahead.active = true;
    ahead.thread = std::thread(ReaderLoop, filter, platform.mode == PlatformScripted);
}

void StopInputReader() {
    platform.queuedFilter = nullptr;
    if (!ReadingAhead())
        return;
    ReadAhead& ahead = Ahead();
    if (platform.mode == PlatformScripted) {
        {
            const std::lock_guard lock(ahead.mutex);
            ahead.closing = true;
            ahead.tickMoved.notify_all();
        }
        ahead.thread.join();
    } else {
        ahead.thread.detach();
    }
    ahead.active = false;
}

bool ReadLine(std::string& line) {
    if (ReadingAhead())
        return QueuedLine(line);
    const bool got = NextInputLine(line);
    if (got && platform.mode == PlatformScripted) {
        platform.lineTickReads = 0;
        platform.lineStartTick = platform.scriptTick;
    }
    return got;
}

void WriteLine(std::string_view text) {
    std::string reply;
    reply.reserve(text.size() + 2);
    reply.append(text);
    reply.append("\r\n");
    if (platform.mode != PlatformReal) {
        platform.scriptOutput += reply;
        return;
    }
    // A failed write means the manager has gone; nothing is to be done.
    SystemWrite(reply.data(), reply.size());
}

uint32_t TickCount() {
    if (platform.mode == PlatformScripted) {
        // A reader waiting for a chunk's tick reads the tick too.
        const bool shared = ReadingAhead();
        std::unique_lock<std::mutex> lock;
        if (shared)
            lock = std::unique_lock(Ahead().mutex);
        if (platform.scriptLineTickReads != 0 &&
            platform.lineTickReads >= platform.scriptLineTickReads)
            return platform.lineStartTick + static_cast<uint32_t>(INT32_MAX);
        ++platform.lineTickReads;
        const uint32_t now = platform.scriptTick;
        platform.scriptTick += platform.scriptTickStep;
        if (shared && Ahead().readerWaiting)
            Ahead().tickMoved.notify_all();
        return now;
    }
    return SystemTick();
}

void WaitForInput(uint32_t milliseconds) {
    if (platform.splitter.HasPending() || platform.inputEnded)
        return;
    if (platform.mode == PlatformScripted) {
        for (size_t chunk = platform.nextChunk; chunk < platform.scriptChunks.size(); ++chunk)
            if (!platform.scriptChunks[chunk].empty())
                return;
        platform.scriptTick += milliseconds;
        return;
    }
    if (platform.mode == PlatformQueued)
        return;
    SystemWaitForInput(milliseconds);
}

uint32_t RandomUpTo(uint32_t bound) {
    if (bound == UINT32_MAX)
        return static_cast<uint32_t>(SplitMix64(platform.randomState));
    // Rejection sampling keeps every value equally likely.
    const uint64_t range = static_cast<uint64_t>(bound) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    for (;;) {
        const uint64_t draw = SplitMix64(platform.randomState);
        if (draw < limit)
            return static_cast<uint32_t>(draw % range);
    }
}

void PlatformUseReal() {
    platform = Platform{};
    platform.mode = PlatformReal;
    platform.randomState = SystemPrepare();
}

void PlatformUseScriptChunks(std::vector<std::string> chunks) {
    platform = Platform{};
    platform.mode = PlatformScripted;
    platform.scriptChunks = std::move(chunks);
    platform.randomState = 0x5A17E11A5EEDull;
}

void PlatformUseScript(std::string_view input) {
    PlatformUseScriptChunks({std::string(input)});
}

const std::string& PlatformScriptOutput() {
    return platform.scriptOutput;
}

void PlatformUseQueued() {
    platform = Platform{};
    platform.mode = PlatformQueued;
    platform.randomState = SystemPrepare();
}

void PlatformQueueInput(std::string_view bytes) {
    // Chunks already read are dropped, so a long conversation keeps no input.
    if (platform.nextChunk == platform.scriptChunks.size()) {
        platform.scriptChunks.clear();
        platform.nextChunk = 0;
    }
    if (platform.mode == PlatformQueued && platform.queuedFilter != nullptr) {
        // Handed over in a pause of the loop: the filter's look comes first,
        // before the loop reads on.
        std::string kept;
        for (const std::string& line : SplitIntoLines(bytes))
            if (platform.queuedFilter(line))
                kept += line + "\n";
        if (kept.empty())
            return;
        platform.scriptChunks.push_back(std::move(kept));
    } else {
        platform.scriptChunks.emplace_back(bytes);
    }
    platform.inputEnded = false;
}

void PlatformSetHostPause(HostPause pause) {
    platform.hostPause = pause;
    platform.lastHostPause = SystemTick();
}

void PauseForHost() {
    if (platform.hostPause == nullptr || platform.mode != PlatformQueued)
        return;
    const uint32_t now = SystemTick();
    if (now - platform.lastHostPause < platform.hostPauseIntervalMs)
        return;
    platform.hostPause();
    platform.lastHostPause = SystemTick();
}

std::string PlatformTakeOutput() {
    std::string output;
    output.swap(platform.scriptOutput);
    return output;
}
