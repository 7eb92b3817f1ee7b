// The protocol front end: start-up and the command loop that turns the
// manager's lines into calls and the engine's results into replies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classic/board.h"
#include "classic/game_record.h"

namespace classic {

constexpr std::string_view AboutReply =
    R"(name="Zelvora", version="2012", author="Vennick", country="Corvenia")";

// The one board size the engine plays, and the reply to a START that names
// another: its text names 20, which lets a GUI offer that board instead.
constexpr int32_t PlayableSize = 20;
constexpr std::string_view UnplayableSizeReply = "ERROR only the 20x20 board is supported";

// Zeroes the game record, empties the board, builds the template tables.
void StartUp();

// Reads and answers commands until END (or the end of input); returns the
// process exit code.
int32_t ProtocolLoop();

// The move decision the loop asks when a move is due: DecideMove in the
// engine; the bench hands in the straightforward reference's.
using MoveDecision = std::string (*)(Board& board, GameState& state);
int32_t ProtocolLoopWith(MoveDecision decide);

// Field n (from 1) of `text` for a one-character separator; empty when absent.
std::string_view Field(std::string_view text, char separator, int32_t n);

// A number as the protocol writes it: leading blanks, an optional sign, then
// decimal digits, or "$" and hexadecimal, or "%" and binary. Read modulo 2^64;
// no digits read as 0.
int64_t ReadNumber(std::string_view field);

} // namespace classic
