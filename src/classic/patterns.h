// The template table: six-cell line shapes with their scores and the empty
// cells they offer as moves, and the direct lookup from six cell codes to a row.
#pragma once

#include <array>
#include <cstdint>

#include "classic/board.h"

namespace classic {

constexpr int32_t BaseTemplateRows = 88;
constexpr int32_t TemplateRows = 2 * BaseTemplateRows;
constexpr int32_t PatternIndexSize = 4096;

struct PatternTemplate {
    char pattern[7] = {}; // six letters over S E B W, NUL-terminated
    int32_t spaceCount = 0;
    int8_t spacePositions[6] = {}; // entries 1..spaceCount: 0-based offsets, ascending
    int32_t colour = 0;
    int32_t score = 0;
    int32_t length = 0;
};

// Rows 1..88 are the engine's shapes, row 88 + q is row q with the stone
// letters exchanged; row 0 is never used.
extern std::array<PatternTemplate, TemplateRows + 1> TemplateTable;
// Flat key 1024*c0 + 256*c1 + 64*c2 + 16*c3 + 4*c4 + c5 -> row number, 0 for none.
extern std::array<int32_t, PatternIndexSize> PatternIndex;
extern int32_t templateCount;

// Fills TemplateTable and PatternIndex from the fixed base rows; returns the
// number of rows, 176.
int32_t BuildTemplates();

// The flat PatternIndex key of six cell codes, first cell most significant.
constexpr int32_t PatternKey(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             int32_t c5) {
    return 1024 * c0 + 256 * c1 + 64 * c2 + 16 * c3 + 4 * c4 + c5;
}

} // namespace classic
