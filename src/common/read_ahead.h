// Reading ahead: a thread of its own reads the input, cuts it into lines and
// queues them, while the engine's thread thinks and takes the lines when it
// is ready. The real streams and the scripted chunks both feed it.
#pragma once

#include <mutex>
#include <string>

// Sees each line as soon as it is read, on the reader's thread, and returns
// whether the line is queued for ReadLine as well.
using InputFilter = bool (*)(const std::string& line);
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
// input has ended and the queue is empty.
bool ReadAheadLine(std::string& line);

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
