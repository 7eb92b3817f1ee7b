// The transcripts replayed in-process, for both engines: a transcript file
// goes through the engine's start-up and its command loop on the scripted
// platform, each piece one read, and the output must be the transcript's
// byte for byte (tests/README.md describes the format). The clock moves a
// millisecond at every reading, so searches on a turn limit end. An engine
// that reads ahead (a reader thread) gets a piece after "~ N" once the clock
// has moved N ms past the piece before, and one after a plain "~" when it
// waits with nothing queued; an engine that reads only between commands
// gets each piece at its next read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transcript.h"

// What the runner drives: a fresh engine's start-up, and its command loop,
// which returns the exit code.
struct TranscriptEngine {
    void (*startUp)();
    int (*protocolLoop)();
};

// The transcripts of `folder` (its *.txt files), sorted by name.
std::vector<std::string> TranscriptFiles(const std::string& folder);

// A parameterised test's name for a transcript file: the file's stem, each
// character other than a letter or digit made '_'.
std::string TranscriptTestName(const ::testing::TestParamInfo<std::string>& info);

// The transcript at `path`, read and parsed; false, with a test failure
// naming the file or the line, when it cannot be.
bool LoadTranscript(const std::string& path, Transcript& transcript);

// Replays the transcript at `path` through `engine`: its exit code and, unless
// the transcript closes the engine's output (which in-process stays open),
// its whole output are checked. `before` goes ahead of the first piece (say
// an INFO line that must leave every reply as it is).
void ReplayTranscript(const std::string& path, const TranscriptEngine& engine,
                      const std::string& before = "");
