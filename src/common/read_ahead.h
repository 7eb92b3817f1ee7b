// Reading ahead: a thread of its own reads the input, cuts it into lines and
// queues them, while the engine's thread thinks and takes the lines when it
// is ready. The real streams and the scripted chunks both feed it.
#pragma once

#include <mutex>
#include <string>

// The read-ahead queue's budget: past this many lines, or this many bytes
// (each line counted with ReadAheadLineOverhead more), lines read ahead are
// refused rather than queued, so a flood during a search never grows the
// process far.
constexpr size_t ReadAheadMaxLines = 4096;
constexpr size_t ReadAheadMaxBytes = size_t{1} << 20;
constexpr size_t ReadAheadLineOverhead = 32;

inline size_t ReadAheadLineCost(const std::string& line) {
    return line.size() + ReadAheadLineOverhead;
}
// Whether a line of `cost` fits beside `lines` lines of `bytes` held.
inline bool ReadAheadFits(size_t lines, size_t bytes, size_t cost) {
    return lines < ReadAheadMaxLines && bytes + cost <= ReadAheadMaxBytes;
}

// What the reading-ahead filter makes of a line.
enum class LineFate : unsigned char {
    Queue,    // queued for ReadLine
    Consumed, // acted on at once (a stop), not queued
    Refused,  // not queued: past the budget
    Last,     // queued even past the budget, and nothing after it is read (an end)
};

// Sees each line as soon as it is read, on the reader's thread, in the
// order of the input, and says what becomes of it. `fits`: the line fits in
// the budget; a filter returns Queue only for a line that fits (it may act
// on one that does not, or let it be the last).
using InputFilter = LineFate (*)(const std::string& line, bool fits);

// The queue's own counters: what it holds now, the most it has held since
// reading ahead began, and the lines refused past the budget.
struct ReadAheadCounters {
    size_t lines = 0;
    size_t bytes = 0;
    size_t peakLines = 0;
    size_t peakBytes = 0;
    size_t refused = 0;
};
// One read of the input: a chunk of bytes, or false at the end of input.
using ChunkSource = bool (*)(std::string& chunk);

// Starts the reader on `source`. `filter` may be nullptr: every line is
// queued.
void StartReadAhead(ChunkSource source, InputFilter filter);
// Ends reading ahead. `join`: the reader is told to stop, and joined (its
// source must give up a wait when ReaderClosing). Otherwise the reader is
// left blocked in its read until the process ends; it touches nothing that
// exit destroys.
void StopReadAhead(bool join);
bool ReadingAhead();
// The engine's side: the next queued line, waiting for one; false once the
// input has ended and the queue is empty. Once the queue is empty its memory
// is given back.
bool ReadAheadLine(std::string& line);
ReadAheadCounters ReadAheadCounts();
// The engine's side: true, once, when lines have been refused past the
// budget since the queue was last empty; `refused` the number so far.
bool TakeRefusalNotice(size_t& refused);

// For a source that paces itself by the engine's thread (the scripted clock):
// the queue's lock, held only while reading ahead (an empty lock otherwise),
// which also guards what the source shares with the engine's thread.
std::unique_lock<std::mutex> LockWhileReadingAhead();
// Under the lock, on the reader's thread: waits until the engine's thread
// wakes the reader (WakeReader), or starts to wait for a line.
void ReaderWait(std::unique_lock<std::mutex>& lock);
// Under the lock: the engine waits for a line and none is queued.
bool EngineWaitsIdle();
// Under the lock: the reader is to stop.
bool ReaderClosing();
// Under the lock, on the engine's thread: a reader in ReaderWait looks again.
void WakeReader();
