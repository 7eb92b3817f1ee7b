// An engine as a library for a host that speaks the protocol one line at a
// time: the web page's worker calls these from WebAssembly. Every engine built
// for the page exports the same three functions (classic_entry.cpp implements
// them over the classic engine's command loop, plus_entry.cpp over Plus's),
// so the worker drives each one alike.
#pragma once

#include <cstdint>

extern "C" {

// Hands the engine one protocol line (its line end may be left off) and runs
// the engine's own command loop until it has answered it. Returns every line
// the engine wrote in answer, each ended by CR LF, or "" when it wrote
// nothing. The text stays valid until the next call.
const char* ZelvoraCommand(const char* line);

// 1 once the engine has read END: like the native process, which exits then,
// it answers nothing more.
int32_t ZelvoraEnded();

// A fresh engine, as a new process would be: the first command starts one by
// itself, so only a host that plays on with the same module needs this.
void ZelvoraRestart();

// An interruptible engine (Plus) pauses for its host while it thinks: built
// with Asyncify, ZelvoraCommand then returns to the host's event loop now and
// then and resumes later, and in those pauses the host may call these two.
//
// A line for the search in progress (YXSTOP, STOP, END), seen at once as the
// native engine's reader thread sees its input; any other line waits its
// turn and is answered after the move.
void ZelvoraInterrupt(const char* line);

// The lines written since the command began or since the last call (the
// MESSAGE lines of a search in progress), each ended by CR LF; what it hands
// out is left out of ZelvoraCommand's answer. Valid until the next call.
const char* ZelvoraTakeOutput();
}
