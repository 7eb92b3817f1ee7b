// A line as the web page's worker hands it to an engine's entry point (see
// engine_entry.h): the line end may be left off, and the engine's loop, which
// reads whole lines only, gets one.
#pragma once

#include <string>

inline std::string WithLineEnd(const char* line) {
    std::string input = line;
    if (input.empty() || (input.back() != '\n' && input.back() != '\r'))
        input += '\n';
    return input;
}
