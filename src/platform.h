// The platform layer: lines in and out, the millisecond tick counter, sleep
// and the random source. The only part of the engine that talks to the
// operating system; tests and tools switch it to a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest line kept: characters of one line beyond this are read and dropped,
// so memory stays bounded whatever the input. No command reads that far.
constexpr size_t MaxLineLength = 65536;

// Splits a byte stream into lines that end at CR, LF or CR LF. A CR ends its
// line at once; an LF right after it is then swallowed, even when it arrives
// in a later chunk.
struct LineSplitter {
    std::string pending;
    size_t pendingStart = 0;
    std::string current;
    bool afterCr = false;
    bool overlong = false;

    void Feed(std::string_view bytes);
    // Takes the next complete line out of what was fed; false when none is complete.
    bool NextLine(std::string& line);
    // True when bytes fed have not all been looked at yet.
    bool HasPending() const;
    // At the end of input: hands out the characters still pending without a
    // line end, if any.
    bool FinalLine(std::string& line);
};

// Every line of a whole text, as ReadLine would hand them out one by one.
std::vector<std::string> SplitIntoLines(std::string_view text);

// Real: the standard streams and the system clock, for a manager's pipes.
// Scripted: input and clock from a script, for tests and tools. Queued: a host
// that calls the protocol loop hands it its input between calls and takes the
// replies out (the web page's worker); the clock and the random source are
// the system's, as in real mode.
enum PlatformMode { PlatformReal, PlatformScripted, PlatformQueued };

// A scripted chunk's delay: the chunk arrives when the engine waits for input
// with nothing queued (see Platform::scriptChunkDelays).
constexpr uint32_t ScriptWhenIdle = UINT32_MAX;

// Reading ahead (StartInputReader): sees each line as soon as it is read and
// returns whether the line is queued for ReadLine as well.
using InputFilter = bool (*)(const std::string& line);
// A host's pause (queued mode, PlatformSetHostPause): the loop waits inside
// it while the host hands over input and takes the replies written so far.
using HostPause = void (*)();
// Queued mode: the least time between two host pauses by default, short
// enough that a stop handed over in one acts within a tenth of a second.
constexpr uint32_t DefaultHostPauseIntervalMs = 25;

struct Platform {
    PlatformMode mode = PlatformReal;
    LineSplitter splitter;
    bool inputEnded = false;
    // Scripted and queued modes: input chunks handed out one per read and
    // replies collected. Scripted mode only: a tick counter that moves only
    // when told to.
    std::vector<std::string> scriptChunks;
    size_t nextChunk = 0;
    std::string scriptOutput;
    uint32_t scriptTick = 0;
    uint32_t scriptTickStep = 0; // added after every TickCount read
    // Reading ahead: chunk i arrives once the tick has moved
    // scriptChunkDelays[i] ms past the arrival of the chunk before, so a test
    // can have a command come in while a search runs; when the engine waits
    // for a line and nothing is queued, the tick moves on to that arrival at
    // once. A delay of ScriptWhenIdle, and every chunk past the end of the
    // list: the chunk arrives only when the engine waits with nothing
    // queued, the clock unmoved, as a manager sends after the reply. Without
    // a reader thread the delays are not looked at.
    std::vector<uint32_t> scriptChunkDelays;
    // Bounded work per command: once this many TickCount reads have been made
    // since the current line was handed out (0: never), the counter stands at
    // 2^31 - 1 ms past the tick of that line, the farthest a signed elapsed
    // time reaches, so every later clock check finds its time spent whatever
    // the turn limit. The next line brings the counter back. A search that
    // starts after that sees no time pass: what this bounds is the searches
    // that start before, and work measured from the line's own start.
    uint32_t scriptLineTickReads = 0;
    uint32_t lineTickReads = 0;
    uint32_t lineStartTick = 0;
    uint64_t randomState = 0;
    // Queued mode: the reading-ahead filter while the loop reads ahead (no
    // thread reads there), and the host's pause with its pacing.
    InputFilter queuedFilter = nullptr;
    HostPause hostPause = nullptr;
    uint32_t hostPauseIntervalMs = DefaultHostPauseIntervalMs;
    uint32_t lastHostPause = 0;
};

extern Platform platform;

// Reads the next line without its line end; false once the input has ended
// and nothing is left.
bool ReadLine(std::string& line);
// Writes the reply and CR LF in one write; a failed write is ignored.
void WriteLine(std::string_view text);
// Milliseconds from a steady clock, 32 bits wide, wrapping.
uint32_t TickCount();
// Waits up to `milliseconds`, less when input is already waiting to be read
// (or the input has ended): a pause that never delays the manager's next
// command. In scripted mode the script is all there at once, so the pause
// passes only once the script is used up, and then moves the clock. In queued
// mode it never waits: no input can arrive while the loop runs, since the host
// hands over the next piece only once the loop has returned.
void WaitForInput(uint32_t milliseconds);
// Reading ahead, for an engine that goes on reading while it thinks: a
// thread of its own reads the input and queues its lines, and ReadLine hands
// out the queued lines. `filter` sees each line on that thread as soon as it
// is read (a stop command must act while the engine thinks) and returns
// whether the line is queued as well. Only the thread that calls ReadLine
// writes replies, so replies never interleave. Queued mode starts no thread:
// the host hands over lines while the loop waits in a host pause, and the
// filter sees them there (PlatformQueueInput).
void StartInputReader(InputFilter filter);
// Ends reading ahead. Scripted mode: the reader is joined and the input not
// yet read is dropped. Real mode: the reader stays blocked in its read until
// the process ends; it touches nothing that exit destroys.
void StopInputReader();

// Called now and then by a long computation (Plus's search, at each of its
// clock checks) so that a host without threads can act meanwhile: in queued
// mode with a host pause set, once hostPauseIntervalMs have passed since the
// last pause (0: at every call), the host's pause runs. Elsewhere it does
// nothing, so a native engine behaves alike with or without the calls.
void PauseForHost();

// A uniformly distributed integer from 0 to `bound` inclusive.
uint32_t RandomUpTo(uint32_t bound);

// Real mode: prepares the standard streams (a closed output must not kill the
// process) and seeds the random source once.
void PlatformUseReal();
// Scripted mode: the whole input given at once (one read) or in chunks (one
// read each); the tick starts at 0 and the random seed is fixed.
void PlatformUseScript(std::string_view input);
void PlatformUseScriptChunks(std::vector<std::string> chunks);
const std::string& PlatformScriptOutput();

// Queued mode: no input yet, the replies collected, the system clock and a
// random source seeded once as in real mode.
void PlatformUseQueued();
// Scripted or queued mode: `bytes` become the next input after what has been
// read so far, and the input counts as not ended again, so the next ReadLine
// returns them (a loop that saw the input run dry can be called once more).
// In queued mode a line without its end waits for the rest; in scripted mode
// running dry ends the input, and hands out such a line as it is. Queued
// mode while the loop reads ahead (bytes handed over in a host pause): each
// line of `bytes`, ended or not, goes through the filter at once, as the
// reader thread's lines do, and only the lines it keeps become input.
void PlatformQueueInput(std::string_view bytes);
// Queued mode: the host's pause (nullptr: none), the pacing left as it is.
void PlatformSetHostPause(HostPause pause);
// Scripted or queued mode: the replies written since the last call, each with
// its CR LF; the collection is emptied.
std::string PlatformTakeOutput();
