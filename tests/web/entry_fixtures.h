// What the tests of the web page's entry points share: transcripts read from
// the transcript folders (tests/common/transcript_runner.h), and the lines of
// one as a host of an entry point hands them over, one at a time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/transcript_runner.h"
#include "engine_entry.h"
#include "transcript.h"

// The lines a transcript sends, when it sends nothing but whole lines ended by
// CR LF, one at a time: what a host of the entry point can say. False for a
// transcript about timed pieces, bare CRs or the end of input; a plain piece
// boundary (the next piece after the replies) is what a host does anyway.
inline bool WholeLines(const Transcript& transcript, std::vector<std::string>& lines) {
    for (const TranscriptStep& step : transcript.steps) {
        if (step.kind == TranscriptStep::PieceEnd) {
            if (step.pauseMs >= 0)
                return false;
            continue;
        }
        if (step.kind != TranscriptStep::Send)
            continue;
        const std::string& bytes = step.bytes;
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            return false;
        const std::string text = bytes.substr(0, bytes.size() - 2);
        if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos)
            return false;
        lines.push_back(text);
    }
    return !transcript.stdoutClosed && transcript.expectedExit == 0;
}

// Replays the transcript at `path` through the entry point linked in, one
// line a call, on a fresh engine: the replies must be the transcript's, and
// the engine ended exactly from the line `isEnd` names on.
template <typename IsEnd> void ReplayThroughEntry(const std::string& path, IsEnd isEnd) {
    Transcript transcript;
    ASSERT_TRUE(LoadTranscript(path, transcript));
    std::vector<std::string> lines;
    ASSERT_TRUE(WholeLines(transcript, lines)) << path << " sends more than whole lines";

    ZelvoraRestart();
    std::string output;
    bool sawEnd = false;
    for (const std::string& line : lines) {
        output += ZelvoraCommand(line.c_str());
        sawEnd = sawEnd || isEnd(line);
        EXPECT_EQ(ZelvoraEnded(), sawEnd ? 1 : 0) << "after " << line;
    }
    std::string report;
    EXPECT_TRUE(CheckOutput(transcript, output, report)) << report;
}
