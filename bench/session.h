// Runs a protocol session through the engine's own command loop on the
// scripted platform (the tick counter stands still) and notes every move
// decision: the reply, the search nodes behind it and the time it took.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Decision {
    std::string reply;  // without its line end
    uint64_t nodes = 0; // calls of MinMax; 0 for a move made without a search
    double seconds = 0;
};

// `reference` runs the searches with the straightforward reference search
// instead of the engine's own.
std::vector<Decision> RunSession(std::string_view session, bool reference);
