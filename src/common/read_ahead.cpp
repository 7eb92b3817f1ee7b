#include "common/read_ahead.h"

#include <algorithm>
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
    ReadAheadCounters counters;
    bool refusing = false;   // lines refused since the queue was last empty
    bool noticeDue = false;  // ... and the engine has not heard of it yet
    size_t refusedSince = 0; // the lines refused since the queue was last empty
    bool active = false;     // written only by the engine's thread
    bool ended = false;      // the reader has read the end of the input
    bool closing = false;    // the reader is to stop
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

// Under the lock: the lines of one read through the filter, in order, into
// the queue while they fit its budget; false once a line was the last.
bool QueueBatch(ReadAhead& ahead, InputFilter filter, std::vector<std::string>& batch) {
    ReadAheadCounters& counters = ahead.counters;
    for (std::string& line : batch) {
        const size_t cost = ReadAheadLineCost(line);
        const bool fits =
            counters.lines < ReadAheadMaxLines && counters.bytes + cost <= ReadAheadMaxBytes;
        LineFate fate = fits ? LineFate::Queue : LineFate::Refused;
        if (filter != nullptr)
            fate = filter(line, fits);
        if (fate == LineFate::Refused || (fate == LineFate::Queue && !fits)) {
            if (!ahead.refusing) {
                ahead.refusing = true;
                ahead.noticeDue = true;
                ahead.refusedSince = 0;
            }
            ++counters.refused;
            ++ahead.refusedSince;
            continue;
        }
        if (fate == LineFate::Consumed)
            continue;
        counters.lines += 1;
        counters.bytes += cost;
        counters.peakLines = std::max(counters.peakLines, counters.lines);
        counters.peakBytes = std::max(counters.peakBytes, counters.bytes);
        ahead.lines.push_back(std::move(line));
        if (fate == LineFate::Last)
            return false;
    }
    return true;
}

// The reader thread: every line of the input through the filter into the
// queue, then the end of input. The lines of one read go into the queue
// together, under one hold of the lock: the engine's thread sees all of them
// or none, so a script plays the same every time.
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
        const std::lock_guard lock(ahead.mutex);
        if (!QueueBatch(ahead, filter, batch))
            ended = true;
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
        ahead.counters = ReadAheadCounters{};
        ahead.refusing = false;
        ahead.noticeDue = false;
        ahead.refusedSince = 0;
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
    ahead.counters.lines -= 1;
    ahead.counters.bytes -= ReadAheadLineCost(line);
    if (ahead.lines.empty()) {
        // A flood leaves no capacity behind.
        std::deque<std::string>().swap(ahead.lines);
        ahead.refusing = false;
    }
    return true;
}

ReadAheadCounters ReadAheadCounts() {
    ReadAhead& ahead = Ahead();
    const std::lock_guard lock(ahead.mutex);
    return ahead.counters;
}

bool TakeRefusalNotice(size_t& refused) {
    ReadAhead& ahead = Ahead();
    const std::lock_guard lock(ahead.mutex);
    if (!ahead.noticeDue)
        return false;
    ahead.noticeDue = false;
    refused = ahead.refusedSince;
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
