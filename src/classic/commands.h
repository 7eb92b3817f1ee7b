// The classic engine's command table: every protocol word it answers, how a
// line is recognised as that word, whether it opens or closes the stone block,
// whether it asks the engine for a move, and the form of its reply. The
// protocol loop dispatches through it; the fuzz target, the bench session and
// the transcript checker read their word lists from it. Data only: it needs
// no library, so a tool can include it alone.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace classic {

enum class CommandId : uint8_t { Start, Begin, Turn, Info, BoardBlock, Done, End, About };

// How a line is matched: by its first four characters (so "STARTX 20" is a
// START), or as the whole line (only a bare "END" ends the engine).
enum class Recognised : uint8_t { FirstFour, WholeLine };

// BOARD opens the block of stone lines, DONE closes it; inside the block a
// line that names no command is a stone line, outside it is answered UNKNOWN.
enum class BlockRole : uint8_t { None, Opens, Closes };

enum class ReplyForm : uint8_t {
    None,        // nothing is written
    Ok,          // "OK", or the refusal of a board size the engine does not play
    OpeningMove, // the fixed centre move, "10,10"
    Move,        // the move decision's reply: a move, or the full-board error
    About,       // the about line
};

struct Command {
    CommandId id;
    std::string_view word;
    Recognised recognised;
    BlockRole block;
    bool asksMove;
    ReplyForm reply;
};

// clang-format off
constexpr std::array<Command, 8> Commands = {{
    {CommandId::Start,      "START", Recognised::FirstFour, BlockRole::None,   false, ReplyForm::Ok},
    {CommandId::Begin,      "BEGIN", Recognised::FirstFour, BlockRole::None,   true,  ReplyForm::OpeningMove},
    {CommandId::Turn,       "TURN",  Recognised::FirstFour, BlockRole::None,   true,  ReplyForm::Move},
    {CommandId::Info,       "INFO",  Recognised::FirstFour, BlockRole::None,   false, ReplyForm::None},
    {CommandId::BoardBlock, "BOARD", Recognised::FirstFour, BlockRole::Opens,  false, ReplyForm::None},
    {CommandId::Done,       "DONE",  Recognised::FirstFour, BlockRole::Closes, true,  ReplyForm::Move},
    {CommandId::End,        "END",   Recognised::WholeLine, BlockRole::None,   false, ReplyForm::None},
    {CommandId::About,      "ABOUT", Recognised::FirstFour, BlockRole::None,   false, ReplyForm::About},
}};
// clang-format on

// The reply to a line outside the block that names no command.
constexpr std::string_view UnknownReply = "UNKNOWN";

// The command `line` names, or nullptr for none. The first-four keys differ
// from one another and from "END", so at most one entry matches.
constexpr const Command* FindCommand(std::string_view line) {
    for (const Command& command : Commands) {
        const bool matches = command.recognised == Recognised::WholeLine
                                 ? line == command.word
                                 : line.substr(0, 4) == command.word.substr(0, 4);
        if (matches)
            return &command;
    }
    return nullptr;
}

constexpr const Command& CommandOf(CommandId id) {
    return Commands[static_cast<size_t>(id)];
}

static_assert(
    [] {
        for (size_t i = 0; i < Commands.size(); ++i)
            if (static_cast<size_t>(Commands[i].id) != i)
                return false;
        return true;
    }(),
    "CommandOf indexes the table by id");

} // namespace classic
