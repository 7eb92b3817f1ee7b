#include "platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include <unistd.h>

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

bool LineSplitter::FinalLine(std::string& line) {
    if (current.empty() && !overlong)
        return false;
    line.swap(current);
    current.clear();
    overlong = false;
    return true;
}

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One read of the input: a chunk of bytes, or false at the end of input.
bool ReadChunk(std::string& chunk) {
    if (platform.mode == PlatformScripted) {
        if (platform.nextChunk >= platform.scriptChunks.size())
            return false;
        chunk = platform.scriptChunks[platform.nextChunk++];
        return true;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            chunk.assign(buffer, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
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
            return platform.splitter.FinalLine(line);
        }
        platform.splitter.Feed(chunk);
    }
}

} // namespace

bool ReadLine(std::string& line) {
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
    if (platform.mode == PlatformScripted) {
        platform.scriptOutput += reply;
        return;
    }
    const char* data = reply.data();
    size_t left = reply.size();
    while (left > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return; // the manager has gone; nothing to be done
        data += put;
        left -= static_cast<size_t>(put);
    }
}

uint32_t TickCount() {
    if (platform.mode == PlatformScripted) {
        if (platform.scriptLineTickReads != 0 &&
            platform.lineTickReads >= platform.scriptLineTickReads)
            return platform.lineStartTick + static_cast<uint32_t>(INT32_MAX);
        ++platform.lineTickReads;
        const uint32_t now = platform.scriptTick;
        platform.scriptTick += platform.scriptTickStep;
        return now;
    }
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SleepMs(uint32_t milliseconds) {
    if (platform.mode == PlatformScripted) {
        platform.scriptTick += milliseconds;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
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
    std::signal(SIGPIPE, SIG_IGN);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    platform.randomState = static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(wall) << 1) ^
                           (static_cast<uint64_t>(::getpid()) << 32);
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
