// Plus's commands: the table of the words it answers, and the reading of a
// command line as managers and GUIs write it: the command word in any letter
// case, then arguments separated by spaces, commas or both ("TURN 7,7",
// "START 15 15", "RECTSTART 15,15", "7 , 7 , 1").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plus {

enum class Command : uint8_t {
    Start,
    RectStart,
    Restart,
    Begin,
    Turn,
    Board,
    Play,
    Takeback,
    Info,
    About,
    Swap2Board,
    YxShowInfo,
    YxShowForbid,
    YxBoard,
    YxNBest,
    YxHashClear,
    Stop,
    YxStop,
    End,
};

// What a command answers when it goes right (an ERROR line otherwise).
enum class Reply : uint8_t {
    None,       // nothing (INFO, YXBOARD, YXHASHCLEAR, STOP; END ends the engine)
    Ok,         // "OK"
    Move,       // a MESSAGE line, then the engine's move x,y, played
    Echo,       // the cell x,y it was given, played
    Suggestion, // a MESSAGE NBEST line per move, then the best x,y, not played
    Swap2,      // "SWAP", or the cells laid
    Text,       // one line of text (ABOUT, YXSHOWFORBID)
    Messages,   // MESSAGE lines alone (yxshowinfo)
};

struct CommandEntry {
    const char* word; // upper case; the engine reads it in any case
    Command command;
    bool block;        // lines up to DONE follow
    bool asksMove;     // answered with a cell of the board (or SWAP)
    bool searches;     // the answer takes a search (swap2: many)
    bool duringSearch; // acted on at once while a search runs, not queued
    Reply reply;
};

// clang-format off
constexpr CommandEntry CommandTable[] = {
    // word          command                block  move   search during  reply
    {"START",        Command::Start,        false, false, false, false, Reply::Ok},
    {"RECTSTART",    Command::RectStart,    false, false, false, false, Reply::Ok},
    {"RESTART",      Command::Restart,      false, false, false, false, Reply::Ok},
    {"BEGIN",        Command::Begin,        false, true,  true,  false, Reply::Move},
    {"TURN",         Command::Turn,         false, true,  true,  false, Reply::Move},
    {"BOARD",        Command::Board,        true,  true,  true,  false, Reply::Move},
    {"PLAY",         Command::Play,         false, true,  false, false, Reply::Echo},
    {"TAKEBACK",     Command::Takeback,     false, false, false, false, Reply::Ok},
    {"INFO",         Command::Info,         false, false, false, false, Reply::None},
    {"ABOUT",        Command::About,        false, false, false, false, Reply::Text},
    {"SWAP2BOARD",   Command::Swap2Board,   true,  true,  true,  false, Reply::Swap2},
    {"YXSHOWINFO",   Command::YxShowInfo,   false, false, false, false, Reply::Messages},
    {"YXSHOWFORBID", Command::YxShowForbid, false, false, false, false, Reply::Text},
    {"YXBOARD",      Command::YxBoard,      true,  false, false, false, Reply::None},
    {"YXNBEST",      Command::YxNBest,      false, true,  true,  false, Reply::Suggestion},
    {"YXHASHCLEAR",  Command::YxHashClear,  false, false, false, false, Reply::None},
    {"STOP",         Command::Stop,         false, false, false, true,  Reply::None},
    {"YXSTOP",       Command::YxStop,       false, false, false, true,  Reply::None},
    {"END",          Command::End,          false, false, false, true,  Reply::None},
};
// clang-format on

// The table's row for an upper-case word; nullptr for no command.
const CommandEntry* FindCommand(std::string_view word);

struct CommandLine {
    std::string word;      // the first word, upper case; empty for a blank line
    std::string_view rest; // what follows it, trimmed
};

CommandLine SplitCommand(std::string_view line);

std::string UpperCase(std::string_view text);

// Blanks (space, tab) off both ends.
std::string_view Trim(std::string_view text);

// The decimal integers of `text`, separated by commas and blanks; false when
// anything else is there or a number does not fit in 64 bits.
bool ParseNumbers(std::string_view text, std::vector<int64_t>& numbers);

// One decimal integer and nothing else.
bool ParseInteger(std::string_view text, int64_t& value);

} // namespace plus
