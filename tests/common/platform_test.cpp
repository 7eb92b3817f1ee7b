#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/host_queue.h"
#include "common/lines.h"
#include "common/platform.h"
#include "common/scripted.h"

namespace {

using namespace std::string_literals;

// Feeds the chunks one by one, taking out every complete line after each, as
// the reader does; then asks for the final line at the end of input.
std::vector<std::string> SplitChunks(const std::vector<std::string>& chunks, bool& hadFinal,
                                     std::string& finalLine) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& chunk : chunks) {
        splitter.Feed(chunk);
        while (splitter.NextLine(line))
            lines.push_back(line);
    }
    hadFinal = splitter.FinalLine(line);
    finalLine = hadFinal ? line : "";
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    bool hasFinal;
    std::string finalLine;
};

const std::string longLine(MaxLineLength, 'a');

const SplitCase splitCases[] = {
    {"CR, LF and CR LF each end a line", {"A\rB\nC\r\nD\n"}, {"A", "B", "C", "D"}, false, ""},
    {"LF CR is two line ends", {"A\n\rB\n"}, {"A", "", "B"}, false, ""},
    {"CR CR is two line ends", {"A\r\rB\r"}, {"A", "", "B"}, false, ""},
    {"CR LF LF leaves one empty line", {"A\r\n\nB\n"}, {"A", "", "B"}, false, ""},
    {"empty lines", {"\r\n\r\n\n"}, {"", "", ""}, false, ""},
    {"CR at a chunk end, LF in the next", {"A\r", "\nB\r", "\n"}, {"A", "B"}, false, ""},
    {"CR at a chunk end, text in the next", {"A\r", "B\n"}, {"A", "B"}, false, ""},
    {"CR, an empty chunk, then LF", {"A\r", "", "\nB\n"}, {"A", "B"}, false, ""},
    {"a line in pieces", {"TU", "RN 1", "0,10", "\r\n"}, {"TURN 10,10"}, false, ""},
    {"two lines in one chunk, the rest pending", {"A\r\nB\nC"}, {"A", "B"}, true, "C"},
    {"final line without an end", {"END"}, {}, true, "END"},
    {"a trailing CR leaves nothing pending", {"A\r"}, {"A"}, false, ""},
    {"no input at all", {}, {}, false, ""},
    {"NUL and high bytes are kept", {"A\0B\xff\x80\n"s}, {"A\0B\xff\x80"s}, false, ""},
    {"a line of exactly the cap is kept whole", {longLine + "\nB\n"}, {longLine, "B"}, false, ""},
    {"beyond the cap is read and dropped",
     {longLine + "bbbbbbbb\r\nB\n"},
     {longLine, "B"},
     false,
     ""},
    {"the cap holds across chunks",
     {longLine.substr(0, 1000), longLine.substr(1000) + "xyz", "xyz\r", "\nB\n"},
     {longLine, "B"},
     false,
     ""},
    {"an overlong final line keeps its first characters", {longLine, "zzzz"}, {}, true, longLine},
};

TEST(LineSplitter, SplitsAtCrLfAndCrLf) {
    for (const SplitCase& c : splitCases) {
        bool hadFinal = false;
        std::string finalLine;
        const std::vector<std::string> lines = SplitChunks(c.chunks, hadFinal, finalLine);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(hadFinal, c.hasFinal) << c.name;
        EXPECT_EQ(finalLine, c.finalLine) << c.name;
    }
}

// A line of several megabytes costs no more than the cap.
TEST(LineSplitter, MemoryStaysBoundedOnAHugeLine) {
    LineSplitter splitter;
    const std::string chunk(4096, 'q');
    std::string line;
    for (int i = 0; i < 1024; ++i) {
        splitter.Feed(chunk);
        ASSERT_FALSE(splitter.NextLine(line));
    }
    EXPECT_EQ(splitter.current.size(), MaxLineLength);
    EXPECT_LE(splitter.pending.capacity(), 2 * chunk.size());
    splitter.Feed("\n");
    ASSERT_TRUE(splitter.NextLine(line));
    EXPECT_EQ(line, std::string(MaxLineLength, 'q'));
}

TEST(ScriptedPlatform, ReadLineHandsOutTheLinesThenStops) {
    PlatformUseScriptChunks({"START 20\r", "\nTURN 1", "0,10\nEND"});
    std::string line;
    std::vector<std::string> lines;
    while (ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"START 20", "TURN 10,10", "END"}));
    // After the end of input every read keeps reporting it.
    EXPECT_FALSE(ReadLine(line));
    EXPECT_FALSE(ReadLine(line));
}

TEST(ScriptedPlatform, WriteLineAppendsCrLf) {
    PlatformUseScript("");
    WriteLine("OK");
    WriteLine("");
    WriteLine("10,10");
    EXPECT_EQ(PlatformScriptOutput(), "OK\r\n\r\n10,10\r\n");
}

TEST(ScriptedPlatform, TheClockMovesOnlyWhenTold) {
    PlatformUseScript("");
    EXPECT_EQ(TickCount(), 0u);
    EXPECT_EQ(TickCount(), 0u);
    WaitForInput(100); // nothing is left to read: the pause passes
    EXPECT_EQ(TickCount(), 100u);
    scripted.tickStep = 3;
    EXPECT_EQ(TickCount(), 100u);
    EXPECT_EQ(TickCount(), 103u);
    // The counter is 32 bits wide and wraps.
    scripted.tick = 0xFFFFFFFEu;
    EXPECT_EQ(TickCount(), 0xFFFFFFFEu);
    EXPECT_EQ(TickCount(), 1u);
    scripted.tickStep = 0;
    WaitForInput(5);
    EXPECT_EQ(TickCount(), 9u);
}

// The pause for input passes (and moves the clock) only when nothing of the
// script is left to read: neither the rest of a chunk already read nor a
// later chunk with bytes in it.
TEST(ScriptedPlatform, ThePausePassesOnlyOnceTheScriptIsUsedUp) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        uint32_t tickAfterFirstLine;
    };
    const Case cases[] = {
        {"a line left in the chunk read", {"A\nB\n"}, 0},
        {"a later chunk left", {"A\n", "B\n"}, 0},
        {"a later chunk left after an empty one", {"A\n", "", "B\n"}, 0},
        {"only empty chunks left", {"A\n", "", ""}, 50},
        {"the LF of the CR LF read is no input", {"A\r\n"}, 50},
        {"a chunk of one LF still counts", {"A\r", "\n"}, 0},
        {"nothing left", {"A\n"}, 50},
    };
    for (const Case& c : cases) {
        PlatformUseScriptChunks(c.chunks);
        std::string line;
        ASSERT_TRUE(ReadLine(line)) << c.name;
        EXPECT_EQ(line, "A") << c.name;
        WaitForInput(50);
        EXPECT_EQ(TickCount(), c.tickAfterFirstLine) << c.name;
    }
}

// Each mode collects its own replies, PlatformTakeOutput empties the
// collection of the mode in use, and switching modes starts with none.
TEST(ScriptedPlatform, RepliesStayWithTheirModeUntilTakenOut) {
    for (const bool queuedMode : {false, true}) {
        if (queuedMode)
            PlatformUseQueued();
        else
            PlatformUseScript("");
        WriteLine("OK");
        EXPECT_EQ(PlatformTakeOutput(), "OK\r\n") << queuedMode;
        EXPECT_EQ(PlatformTakeOutput(), "") << queuedMode;
        WriteLine("ERROR");
    }
    PlatformUseScript("");
    EXPECT_EQ(PlatformTakeOutput(), "") << "the queued reply was left behind";
    WriteLine("1,1");
    EXPECT_EQ(PlatformScriptOutput(), "1,1\r\n");
    PlatformUseQueued();
    EXPECT_EQ(PlatformTakeOutput(), "") << "the scripted reply was left behind";
}

TEST(ScriptedPlatform, RandomDrawsAreUniformAndRepeatable) {
    PlatformUseScript("");
    std::vector<uint32_t> first;
    int counts[5] = {};
    for (int i = 0; i < 5000; ++i) {
        const uint32_t draw = RandomUpTo(4);
        ASSERT_LE(draw, 4u);
        ++counts[draw];
        first.push_back(draw);
    }
    for (int value = 0; value < 5; ++value) {
        EXPECT_GT(counts[value], 850) << value;
        EXPECT_LT(counts[value], 1150) << value;
    }
    PlatformUseScript("");
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(RandomUpTo(4), first[i]) << "draw " << i;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomUpTo(0), 0u);
    // The widest bound works too (and does not loop forever).
    bool sawHighBit = false;
    for (int i = 0; i < 64; ++i)
        sawHighBit |= (RandomUpTo(UINT32_MAX) & 0x80000000u) != 0;
    EXPECT_TRUE(sawHighBit);
}

// Queued mode: the host hands over input between runs of a reader that stops
// when the input runs dry; a line split across two hand-overs stays one line,
// and the replies are taken out once each.
TEST(QueuedPlatform, InputArrivesBetweenReadsAndRepliesAreTakenOut) {
    PlatformUseQueued();
    std::string line;
    EXPECT_FALSE(ReadLine(line));
    PlatformQueueInput("START 20\r\nTU");
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "START 20");
    EXPECT_FALSE(ReadLine(line));
    PlatformQueueInput("RN 10,10\r");
    PlatformQueueInput("\nEND\n");
    std::vector<std::string> lines;
    while (ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"TURN 10,10", "END"}));
    // The chunks read are dropped at the next hand-over.
    PlatformQueueInput("ABOUT\n");
    EXPECT_EQ(hostQueue.input.chunks.size(), 1u);

    WriteLine("OK");
    WriteLine("9,9");
    EXPECT_EQ(PlatformTakeOutput(), "OK\r\n9,9\r\n");
    EXPECT_EQ(PlatformTakeOutput(), "");
    WriteLine("UNKNOWN");
    EXPECT_EQ(PlatformTakeOutput(), "UNKNOWN\r\n");
}

// Queued mode reads ahead without a thread: lines handed over while the
// loop reads ahead (in a host pause) go through the filter at once, ended or
// not, and only those it keeps are read, after what was queued before; once
// reading ahead ends, input is queued as it comes again.
std::vector<std::string> filtered;

LineFate KeepAllButStop(const std::string& line, bool fits) {
    filtered.push_back(line);
    if (line == "STOP")
        return LineFate::Consumed;
    return fits ? LineFate::Queue : LineFate::Refused;
}

TEST(QueuedPlatform, ReadingAheadFiltersWhatTheHostHandsOver) {
    PlatformUseQueued();
    filtered.clear();
    PlatformQueueInput("BOARD\n");
    StartInputReader(KeepAllButStop);
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "BOARD");
    PlatformQueueInput("STOP");
    PlatformQueueInput("ABOUT\r\nSTOP\nEND");
    EXPECT_EQ(filtered, (std::vector<std::string>{"STOP", "ABOUT", "STOP", "END"}));
    std::vector<std::string> lines;
    while (ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"ABOUT", "END"}));
    StopInputReader();
    PlatformQueueInput("STOP\nTU");
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "STOP");
    EXPECT_FALSE(ReadLine(line)) << "a line without its end waits for the rest";
    EXPECT_EQ(filtered.size(), 4u);
}

// The host's pause runs only in queued mode, and there no sooner than its
// interval after the last one.
int hostPauses = 0;

void CountHostPause() {
    ++hostPauses;
}

TEST(QueuedPlatform, TheHostPausesAtItsInterval) {
    struct Case {
        const char* name;
        PlatformMode mode;
        uint32_t intervalMs;
        int pauses; // of 100 calls
    };
    const Case cases[] = {
        {"every call with no interval", PlatformQueued, 0, 100},
        {"none within a long interval", PlatformQueued, 3600000, 0},
        {"never in scripted mode", PlatformScripted, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.mode == PlatformQueued)
            PlatformUseQueued();
        else
            PlatformUseScript("");
        PlatformSetHostPause(CountHostPause);
        hostQueue.pauseIntervalMs = c.intervalMs;
        hostPauses = 0;
        for (int i = 0; i < 100; ++i)
            PauseForHost();
        EXPECT_EQ(hostPauses, c.pauses) << c.name;
    }
    PlatformUseQueued();
    hostPauses = 0;
    PauseForHost();
    EXPECT_EQ(hostPauses, 0) << "no pause set";
}

// The scripted platform takes queued input the same way (the bench feeds its
// sessions so), and its clock stays the script's.
TEST(ScriptedPlatform, QueuedInputFollowsTheScript) {
    PlatformUseScript("A\n");
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_FALSE(ReadLine(line));
    PlatformQueueInput("B\n");
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "B");
    EXPECT_EQ(TickCount(), 0u);
}

// Reading ahead on the scripted platform: the filter sees each line on the
// reader thread and may keep it out of the queue; a delayed chunk arrives
// when the clock, moved by the engine's own readings, has passed its delay,
// or at once (the clock jumping there) when the engine waits for input; a
// chunk with no delay comes only when the engine waits.
std::atomic<bool> sawLate{false};

LineFate DropSkipped(const std::string& line, bool fits) {
    if (line == "late")
        sawLate = true;
    if (line == "skipped")
        return LineFate::Consumed;
    return fits ? LineFate::Queue : LineFate::Refused;
}

TEST(ReadingAhead, ChunksArriveByTheScriptedClock) {
    PlatformUseScriptChunks({"first\nskipped", "\nlate\n", "idle\n", "jump\n"});
    scripted.chunkDelays = {ScriptWhenIdle, 50, ScriptWhenIdle, 1000};
    scripted.tickStep = 10;
    sawLate = false;
    StartInputReader(DropSkipped);
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "first");
    // The engine "searches": it reads the clock until the late chunk is in.
    uint32_t tick = 0;
    for (int i = 0; i < 1000000 && !sawLate; ++i) {
        tick = TickCount();
        std::this_thread::yield();
    }
    EXPECT_TRUE(sawLate);
    // A reading hands out the tick before it moves on by the step.
    EXPECT_GE(tick + 10, 50u) << "the chunk came before its time";
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "late") << "the filter kept \"skipped\" out";
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "idle");
    const uint32_t before = scripted.tick;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "jump");
    EXPECT_EQ(scripted.tick, before + 1000) << "waiting moved the clock to the arrival";
    EXPECT_FALSE(ReadLine(line));
    EXPECT_TRUE(platform.inputEnded);
    StopInputReader();
}

// Stopping the reader does not wait for a chunk that is due only far ahead.
TEST(ReadingAhead, StopDropsTheRest) {
    PlatformUseScriptChunks({"one\n", "two\n"});
    scripted.chunkDelays = {ScriptWhenIdle, 100000};
    StartInputReader(nullptr);
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "one");
    StopInputReader();
}

} // namespace
