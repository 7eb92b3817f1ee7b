// Plus's reading of a command line as managers and GUIs write it: the command
// word in any letter case, then arguments separated by spaces, commas or
// both ("TURN 7,7", "START 15 15", "RECTSTART 15,15", "7 , 7 , 1").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plus {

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
