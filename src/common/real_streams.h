// The real mode: the standard streams and the system's clock, a manager's
// pipes. The only file of the house that calls the operating system; one
// small function for each service, the same for Windows and POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One read of the standard input: what it has, at least a byte; false at the
// end of input (or on a failure, which a lasting error must not turn into a
// loop that spins).
bool SystemChunk(std::string& chunk);
// Writes the bytes as they are; false when the output has gone.
bool SystemWrite(std::string_view bytes);
// Milliseconds from a steady clock, 32 bits wide, wrapping.
uint32_t SystemTick();
// The threads the machine runs at once (hardware threads), at least 1; 1 in
// the WebAssembly build, which starts no thread.
int SystemHardwareThreads();
// A block of `bytes` that std::free lets go, not zeroed; nullptr when the
// system refuses it. On Linux a block of 2 MiB or more is aligned to 2 MiB
// and asked to lie on huge pages (madvise): a table of tens of MiB probed
// at random then finds its pages in the TLB rather than walking the page
// tables at every probe. Elsewhere, std::malloc.
void* SystemLargeBlock(size_t bytes);
// Waits up to `milliseconds` for the input to have bytes (or to end).
void SystemWaitForInput(uint32_t milliseconds);
// Prepares the process for a manager (a closed output or a fault must not
// stop it with a signal or an error box) and returns a seed for the random
// source that differs from run to run.
uint64_t SystemPrepare();
