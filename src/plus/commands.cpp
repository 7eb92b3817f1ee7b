/*
 * Cuts a command line into an upper-case word and its trimmed arguments, looks the word up in the
 * command table, and reads decimal integers. SplitCommand upper-cases the word because FindCommand
 * compares exactly. The arguments remain a view into the caller's text, which must outlive them.
 */
#include "plus/commands.h"

#include <charconv>

namespace plus {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

const CommandEntry* FindCommand(std::string_view word) {
    for (const CommandEntry& entry : CommandTable)
        if (word == entry.word)
            return &entry;
    return nullptr;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

CommandLine SplitCommand(std::string_view line) {
    line = Trim(line);
    // "TURN 7,7" stops at 4, giving "TURN" and "7,7"; a blank line leaves both parts empty.
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    return {UpperCase(line.substr(0, end)), Trim(line.substr(end))};
}

bool ParseInteger(std::string_view text, int64_t& value) {
    text = Trim(text);
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use: "15x" fails here, though `value`
    // already holds 15.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseNumbers(std::string_view text, std::vector<int64_t>& numbers) {
    numbers.clear();
    size_t at = 0;
    // A comma separates two numbers; blanks may stand around it.
    bool needNumber = false;
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        if (text[at] == ',') {
            // A comma needs a number before it, so ",7" and "7,,7" fail.
            if (numbers.empty() || needNumber)
                return false;
            needNumber = true;
            ++at;
            continue;
        }
        int64_t value = 0;
        const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (result.ec != std::errc())
            return false;
        numbers.push_back(value);
        needNumber = false;
        at = static_cast<size_t>(result.ptr - text.data());
        // Without this check "7-3" would read as 7 and -3.
        if (at < text.size() && !IsBlank(text[at]) && text[at] != ',')
            return false;
    }
    // "7," fails, while empty text succeeds with no numbers.
    return !needNumber;
}

} // namespace plus
