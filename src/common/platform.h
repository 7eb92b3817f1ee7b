// The platform layer: lines in and out, the millisecond tick counter, the
// pause for input and the random source, the engines' only way to the world
// outside. Three modes, each in its own file: the real standard streams and
// clock (real_streams), the script of a test (scripted), and a host that
// calls the loop and hands it its input (host_queue). The procedures below
// choose between them in one place (platform.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "common/read_ahead.h"

// Real: the standard streams and the system clock, for a manager's pipes.
// Scripted: input and clock from a script, for tests and tools. Queued: a host
// that calls the protocol loop hands it its input between calls and takes the
// replies out (the web page's worker); the clock and the random source are
// the system's, as in real mode.
enum PlatformMode { PlatformReal, PlatformScripted, PlatformQueued };

// What every mode shares: the lines cut from the input as ReadLine reads it
// (when no reader thread reads ahead), and the random source.
struct Platform {
    PlatformMode mode = PlatformReal;
    LineSplitter splitter;
    bool inputEnded = false;
    uint64_t randomState = 0;
};

extern Platform platform;

// A host's pause (queued mode, PlatformSetHostPause): the loop waits inside
// it while the host hands over input and takes the replies written so far.
using HostPause = void (*)();

// Reads the next line without its line end; false once the input has ended
// and nothing is left.
bool ReadLine(std::string& line);
// Writes the reply and CR LF in one write; a failed write is ignored.
void WriteLine(std::string_view text);
// Milliseconds from a steady clock, 32 bits wide, wrapping (ticks.h takes
// the spans).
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

// Reading ahead: true, once, when lines read ahead have been refused past
// the read-ahead budget (read_ahead.h) since the queue was last empty, with
// the number refused so far.
bool TakeInputRefusals(size_t& refused);

// Called now and then by a long computation (Plus's search, at each of its
// clock checks) so that a host without threads can act meanwhile: in queued
// mode with a host pause set, once hostQueue.pauseIntervalMs have passed since
// the last pause (0: at every call), the host's pause runs. Elsewhere it does
// nothing, so a native engine behaves alike with or without the calls.
void PauseForHost();

// The threads the machine runs at once (at least 1; 1 in the WebAssembly
// build), for an engine that searches on several; in every mode, unless a
// test has set a count of its own.
int HardwareThreads();
// A test's count for HardwareThreads (0: the machine's again); no
// PlatformUse* resets it.
void PlatformSetHardwareThreads(int count);

// A block of `bytes` for a large table, not zeroed, that std::free lets go
// (nullptr when refused): on huge pages where the system has them, in every
// mode.
void* LargeBlock(size_t bytes);

// A uniformly distributed integer from 0 to `bound` inclusive.
uint32_t RandomUpTo(uint32_t bound);

// Each PlatformUse* starts afresh: every mode's record as new.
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
