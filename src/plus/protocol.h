// Plus's protocol front end: turns the manager's lines into calls on the
// engine and the engine's reports into lines. Everything it reads and writes
// goes through the platform layer, so a test runs a conversation from strings.
//
// Threads: a reader thread (the platform's reading ahead) queues the input
// while this thread answers commands and searches. The reader acts on two
// commands at once when they come during a search: STOP or YXSTOP ends the
// search, which answers with its best move so far; END ends it and the
// process, with no answer. Every other line waits its turn in the queue.
// Only this thread writes, so lines never interleave.
//
// What goes to standard output: the answers, one MESSAGE line before each
// move (depth, value, nodes, speed, time, principal variation), and, once a
// GUI has asked for details (yxshowinfo or INFO show_detail other than 0)
// outside a tournament game (INFO game_type 2 or 3), MESSAGE REALTIME BEST
// lines while it thinks.
#pragma once

#include <cstdint>
#include <string>

#include "plus/engine.h"
#include "plus/search.h"
#include "plus/timeman.h"
#include "plus/types.h"

namespace plus {

constexpr const char* AboutText =
    "name=\"Zelvora Plus\", version=\"1.0\", author=\"Vennick\", country=\"Corvenia\"";

// INFO game_type of the tournaments (2) and network tournaments (3).
constexpr int GameTypeTournament = 2;
constexpr int GameTypeNetworkTournament = 3;

// What the protocol keeps of the conversation besides the engine's own state.
struct Session {
    Color engineColor = Black;
    TimeControl time;
    int maxDepth = 0;
    uint64_t maxNodes = 0;
    int ruleCode = 0;           // INFO rule as sent
    int gameType = -1;          // INFO game_type; -1: not sent
    bool detailAsked = false;   // yxshowinfo, or INFO show_detail other than 0
    bool ruleNoticeDue = false; // a rule bit the engine does not play (2) was asked for
    bool ruleNoticeGiven = false;
    // The engine's own thinking time in this game, for a match limit that
    // comes without time_left.
    int64_t timeUsedMs = 0;
};

extern Session session;
// The engine facade the protocol drives, and its search record.
extern Brain brain;
extern Engine& engine;

// Resets the session and the engine; main calls it once, each test first.
void StartUp();

// Reads and answers lines until END (returns 0) or the end of the input
// (returns 0 too).
int ProtocolLoop();

// The MESSAGE line for a search report (without "MESSAGE ").
std::string ReportText(const SearchReport& report);

// Whether MESSAGE REALTIME lines go out during a search.
bool RealtimeReports();

} // namespace plus
