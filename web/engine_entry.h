// An engine as a library for a host that speaks the protocol one line at a
// time: the web page's worker calls these from WebAssembly. Every engine built
// for the page exports the same two functions (classic_entry.cpp implements
// them over the classic engine's command loop), so the worker drives each one
// alike.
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
}
