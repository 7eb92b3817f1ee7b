#include "common/real_streams.h"

#include "common/ticks.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <chrono>
#include <csignal>

#include <poll.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define ZELVORA_HUGE_PAGES 1
#endif
#endif

namespace {

#ifdef _WIN32

// Reads what the input has, up to `size` bytes; 0 at the end of input. A pipe
// whose writer has closed reports ERROR_BROKEN_PIPE; any failure ends the
// input.
size_t SystemRead(char* buffer, size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return 0;
    DWORD got = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(size), &got, nullptr))
        return 0;
    return got;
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

#endif

} // namespace

bool SystemChunk(std::string& chunk) {
    char buffer[4096];
    const size_t got = SystemRead(buffer, sizeof buffer);
    if (got == 0)
        return false;
    chunk.assign(buffer, got);
    return true;
}

#ifdef _WIN32

// The handle knows no text mode, so CR LF stays CR LF.
bool SystemWrite(std::string_view bytes) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return false;
    const char* data = bytes.data();
    size_t size = bytes.size();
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
                    available > 0 || ElapsedTicks(GetTickCount(), start) >= milliseconds)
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

bool SystemWrite(std::string_view bytes) {
    const char* data = bytes.data();
    size_t size = bytes.size();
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

int SystemHardwareThreads() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(std::min(count, 4096u));
#endif
}

void* SystemLargeBlock(size_t bytes) {
#ifdef ZELVORA_HUGE_PAGES
    constexpr size_t HugePage = size_t{2} << 20;
    if (bytes >= HugePage && bytes <= SIZE_MAX - HugePage) {
        // aligned_alloc takes whole units of the alignment.
        const size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
        void* block = std::aligned_alloc(HugePage, whole);
        if (block != nullptr)
            ::madvise(block, whole, MADV_HUGEPAGE); // a hint: refused, the block still serves
        return block;
    }
#endif
    return std::malloc(bytes);
}
