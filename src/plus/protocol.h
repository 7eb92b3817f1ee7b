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

#include "plus/search.h"
#include "plus/timeman.h"
#include "plus/types.h"

namespace plus {

constexpr const char* AboutText =
    "name=\"Zelvora Plus\", version=\"1.0\", author=\"Vennick\", country=\"Corvenia\"";

// The memory the process may use when the manager names none (or 0).
constexpr int64_t DefaultMaxMemory = int64_t{64} << 20;

// INFO game_type of the tournaments (2) and network tournaments (3).
constexpr int GameTypeTournament = 2;
constexpr int GameTypeNetworkTournament = 3;

struct Session {
    bool started = false;
    int boardSize = 0;
    Color engineColor = Black;
    TimeControl time;
    int64_t maxMemory = 0; // INFO max_memory; 0: DefaultMaxMemory
    int maxDepth = 0;
    uint64_t maxNodes = 0;
    int ruleCode = 0;            // INFO rule as sent
    int gameType = -1;           // INFO game_type; -1: not sent
    bool detailAsked = false;    // yxshowinfo, or INFO show_detail other than 0
    int64_t hashSizeKiB = 0;     // INFO hash_size; 0: the table follows max_memory alone
    int threadNum = 1;           // INFO thread_num; kept, the search runs one thread
    bool pondering = false;      // INFO pondering; kept, the engine never ponders
    int64_t cautionFactor = 0;   // INFO caution_factor; kept
    int64_t timeIncrementMs = 0; // INFO time_increment; kept, the time plan does not use it
    std::string folder;          // INFO folder; kept, no file is ever written
    bool ruleNoticeDue = false;  // a rule bit the engine does not play (2) was asked for
    bool ruleNoticeGiven = false;
    // INFO zelvora_rule_blind other than 0, a testing aid: line tables of
    // freestyle whatever the rule (renju's forbidden points still hold), to
    // measure what the rule's own knowledge is worth.
    bool ruleBlind = false;
    // Milliseconds spent building a rule's tables since the last move: a
    // manager sends INFO rule just before a move request, which its clock
    // times from the request, so the next move counts them as spent.
    uint32_t tableBuildMs = 0;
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

// Whether MESSAGE REALTIME lines go out during a search.
bool RealtimeReports();

} // namespace plus
