#include "common/read_ahead.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "common/lines.h"

namespace {

// The state shared by the reader thread and the engine's thread. Allocated
// once and never freed: a real-mode reader still blocked in its read when the
// process ends must find it intact whatever exit has destroyed.
struct ReadAhead {
    std::mutex mutex;
    std::condition_variable lineQueued;  // the engine waits for a line
    std::condition_variable readerWoken; // a pacing reader waits for the engine
    std::deque<std::string> lines;
    bool active = false;  // written only by the engine's thread
    bool ended = false;   // the reader has read the end of the input
    bool closing = false; // the reader is to stop
    bool engineWaiting = false;
    // The reader's own splitter: a real-mode reader may outlive every other
    // record of the platform.
    LineSplitter splitter;
    std::thread thread;
};

// Made by the first StartReadAhead: the classic engine never reads ahead and
// allocates none of it.
ReadAhead* readAhead = nullptr;

ReadAhead& Ahead() {
    if (readAhead == nullptr)
        readAhead = new ReadAhead;
    return *readAhead;
}

// The reader thread: every line of the input through the filter into the
// queue, then the end of input. The lines of one read go into the queue
// together, after the filter has seen them all: lines that came together
// never act on one another's search, so a script plays the same every time.
void ReaderLoop(ChunkSource source, InputFilter filter) {
    ReadAhead& ahead = Ahead();
    std::vector<std::string> batch;
    std::string line;
    bool ended = false;
    while (!ended) {
        std::string chunk;
        if (source(chunk)) {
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

} // namespace

void StartReadAhead(ChunkSource source, InputFilter filter) {
    ReadAhead& ahead = Ahead();
    {
        const std::lock_guard lock(ahead.mutex);
        ahead.lines.clear();
        ahead.ended = false;
        ahead.closing = false;
        ahead.engineWaiting = false;
        ahead.splitter = LineSplitter{};
    }
    ahead.active = true;
    ahead.thread = std::thread(ReaderLoop, source, filter);
}

void StopReadAhead(bool join) {
    if (!ReadingAhead())
        return;
    ReadAhead& ahead = Ahead();
    if (join) {
        {
            const std::lock_guard lock(ahead.mutex);
            ahead.closing = true;
            ahead.readerWoken.notify_all();
        }
        ahead.thread.join();
    } else {
        ahead.thread.detach();
    }
    ahead.active = false;
}

bool ReadingAhead() {
    return readAhead != nullptr && readAhead->active;
}

bool ReadAheadLine(std::string& line) {
    ReadAhead& ahead = Ahead();
    std::unique_lock lock(ahead.mutex);
    while (ahead.lines.empty() && !ahead.ended) {
        ahead.engineWaiting = true;
        ahead.readerWoken.notify_all();
        ahead.lineQueued.wait(lock);
    }
    ahead.engineWaiting = false;
    if (ahead.lines.empty())
        return false;
    line = std::move(ahead.lines.front());
    ahead.lines.pop_front();
    return true;
}

std::unique_lock<std::mutex> LockWhileReadingAhead() {
    if (!ReadingAhead())
        return {};
    return std::unique_lock(Ahead().mutex);
}

void ReaderWait(std::unique_lock<std::mutex>& lock) {
    Ahead().readerWoken.wait(lock);
}

bool EngineWaitsIdle() {
    return Ahead().engineWaiting && Ahead().lines.empty();
}

bool ReaderClosing() {
    return Ahead().closing;
}

void WakeReader() {
    Ahead().readerWoken.notify_all();
}
