// What both protocol fuzz targets share: the failure report, the bounded
// scripted clock and the input cut into reads of varying size.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "common/scripted.h"

namespace fuzz {

// The scripted clock moves 16 ms per read, so turn limits below 800 ms run out
// by the search's own clock check; after 40 reads within one command it reports
// the longest possible time spent, so every search stops after a bounded amount
// of work whatever INFO has set (a huge or negative turn limit included). 40
// reads still allow one line of play 35 plies deep.
constexpr uint32_t MsPerTickRead = 16;
constexpr uint32_t TickReadsPerLine = 40;
constexpr size_t LongestRead = 13;

// Reports a failed check with the command and the reply, and aborts.
[[noreturn]] inline void Fail(const char* target, const char* what, std::string_view command,
                              std::string_view reply) {
    std::string shown(command.substr(0, 300));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    std::fprintf(stderr, "%s: %s\n  line:  \"%s\"\n  reply: \"%.*s\"\n", target, what,
                 shown.c_str(), static_cast<int>(std::min<size_t>(reply.size(), 2000)),
                 reply.data());
    std::abort();
}

inline void UseBoundedClock() {
    scripted.tickStep = MsPerTickRead;
    scripted.tickReadsPerLine = TickReadsPerLine;
}

// The input in reads of 1 to LongestRead bytes, so line ends fall across reads.
inline std::vector<std::string> ReadsOfVaryingSize(std::string_view input) {
    std::vector<std::string> chunks;
    size_t size = 1;
    for (size_t at = 0; at < input.size(); at += size, size = size % LongestRead + 1)
        chunks.emplace_back(input.substr(at, size));
    return chunks;
}

} // namespace fuzz
