// Plus's protocol front end: turns the manager's lines into calls on the
// engine and the engine's reports into lines. Everything it reads and writes
// goes through the platform layer, so a test runs a conversation from strings.
#pragma once

#include <cstdint>
#include <string>

#include "plus/search.h"
#include "plus/timeman.h"
#include "plus/types.h"

namespace plus {

constexpr const char* AboutText =
    "name=\"Zelvora Plus\", version=\"1.0\", author=\"Vennick\", country=\"Corvenia\"";

// The memory the process may use when the manager names none (or 0).
constexpr int64_t DefaultMaxMemory = int64_t{64} << 20;

struct Session {
    bool started = false;
    int boardSize = 0;
    Color engineColor = Black;
    TimeControl time;
    int64_t maxMemory = 0; // INFO max_memory; 0: DefaultMaxMemory
    int maxDepth = 0;
    uint64_t maxNodes = 0;
    int ruleCode = 0; // INFO rule as sent
    // The engine's own thinking time in this game, for a match limit that
    // comes without time_left.
    int64_t timeUsedMs = 0;
};

extern Session session;
extern Engine engine;

// Builds the tables and resets the session and the engine; main calls it
// once, each test first.
void StartUp();

// Reads and answers lines until END (returns 0) or the end of the input
// (returns 0 too).
int ProtocolLoop();

// The transposition table size for a memory limit: what the rest of the
// process leaves, with a margin, rounded down to a power of two.
size_t TableBytesFor(int64_t maxMemory);

// The MESSAGE line for a search report (without "MESSAGE ").
std::string ReportText(const SearchReport& report);

} // namespace plus
