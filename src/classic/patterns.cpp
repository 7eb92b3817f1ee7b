#include "classic/patterns.h"

#include <cstring>

namespace classic {

std::array<PatternTemplate, TemplateRows + 1> TemplateTable{};
std::array<int32_t, PatternIndexSize> PatternIndex{};
int32_t templateCount = 0;

namespace {

struct BaseRow {
    const char* pattern;
    int32_t score;
};

// The engine's own shapes, read left to right along a line: B the engine's
// stones, W the opponent's, S an empty cell, E the ring beyond the board.
// clang-format off
constexpr BaseRow baseRows[BaseTemplateRows] = {
    {"SBBBBS", 90}, {"WBBBBS", 80}, {"SBBBBW", 80}, {"SBSBBB", 90}, {"SBBSBB", 90},
    {"BBSBBS", 90}, {"BBBSBS", 90}, {"BBBSBW", 80}, {"BBSBBW", 80}, {"BSBBBW", 80},
    {"WBBBSB", 80}, {"WBBSBB", 80}, {"WBSBBB", 80}, {"SBBBSW", 70}, {"WSBBBS", 70},
    {"SSBBBS", 70}, {"SBBBSS", 70}, {"SBSBBS", 70}, {"SBBSBS", 70}, {"WBBBSS", 60},
    {"SSBBBW", 60}, {"SBSBBW", 60}, {"SBBSBW", 60}, {"WBSBBS", 60}, {"WBBSBS", 60},
    {"WBSBSB", 60}, {"BSBSBW", 60}, {"BBSSBS", 60}, {"SBBSSB", 60}, {"SSBBSS", 50},
    {"SBBSSS", 50}, {"SSSBBS", 50}, {"SSBSBS", 50}, {"SBSBSS", 50}, {"SBSBSW", 50},
    {"WSBSBS", 50}, {"WBBSSS", 40}, {"SSSBBW", 40}, {"WBSBSS", 40}, {"SSBSBW", 40},
    {"BSBSBS", 70}, {"SBSBSB", 70}, {"EBBBBS", 80}, {"SBBBBE", 80}, {"BBBSBE", 80},
    {"BBSBBE", 80}, {"BSBBBE", 80}, {"EBBBSB", 80}, {"EBBSBB", 80}, {"EBSBBB", 80},
    {"SBBBSE", 70}, {"ESBBBS", 70}, {"SBSBBE", 60}, {"SBBSBE", 60}, {"EBSBBS", 60},
    {"EBBSBS", 60}, {"EBSBSB", 60}, {"BSBSBE", 60}, {"SBSBSE", 50}, {"ESBSBS", 50},
    {"EBBSSS", 40}, {"SSSBBE", 40}, {"EBSBSS", 40}, {"SSBSBE", 40}, {"SSBSSS", 30},
    {"SSSSBW", 20}, {"WBSSSS", 20}, {"SBBBBB", 200}, {"BBBBBS", 200}, {"EBBBBB", 200},
    {"BBBBBE", 200}, {"WBBBBB", 200}, {"BBBBBW", 200}, {"SBSSBS", 50}, {"SBSSBW", 40},
    {"WBSSBS", 40}, {"WSSBBS", 50}, {"SSBBSW", 50}, {"SWSBBS", 50}, {"SBBSSW", 50},
    {"WSBBSS", 50}, {"SBBSWS", 50}, {"SSBBBE", 60}, {"EBBBSS", 60}, {"WSBSSS", 30},
    {"SSSBSW", 30}, {"BBBBSE", 90}, {"ESBBBB", 90},
};
// clang-format on

int32_t LetterCode(char letter) {
    switch (letter) {
        case 'E': return CellEdge;
        case 'B': return CellOwn;
        case 'W': return CellOpponent;
        default: return CellEmpty;
    }
}

char SwapStones(char letter) {
    if (letter == 'B')
        return 'W';
    if (letter == 'W')
        return 'B';
    return letter;
}

// 1-based letter number where `run` first occurs in `pattern`, 0 if nowhere.
int32_t FirstOccurrence(const char* pattern, const char* run) {
    const char* found = std::strstr(pattern, run);
    return found == nullptr ? 0 : static_cast<int32_t>(found - pattern) + 1;
}

void RemoveFirstSpace(PatternTemplate& row) {
    for (int32_t k = 1; k < row.spaceCount; ++k)
        row.spacePositions[k] = row.spacePositions[k + 1];
    row.spacePositions[row.spaceCount] = 0;
    --row.spaceCount;
}

void RemoveLastSpace(PatternTemplate& row) {
    row.spacePositions[row.spaceCount] = 0;
    --row.spaceCount;
}

} // namespace

int32_t BuildTemplates() {
    templateCount = BaseTemplateRows;

    for (int32_t q = 1; q <= BaseTemplateRows; ++q) {
        PatternTemplate& row = TemplateTable[q];
        std::memcpy(row.pattern, baseRows[q - 1].pattern, 7);
        row.score = baseRows[q - 1].score;
        row.length = static_cast<int32_t>(std::strlen(row.pattern));
        row.colour = CellOwn;
    }

    // The opponent's shapes: the same rows with B and W exchanged. The count of
    // rows to copy is fixed before the first copy, so copies are never copied.
    const int32_t rowsToCopy = templateCount;
    for (int32_t q = 1; q <= rowsToCopy; ++q) {
        const int32_t n = ++templateCount;
        PatternTemplate& copy = TemplateTable[n];
        const PatternTemplate& base = TemplateTable[q];
        for (int k = 0; k < 6; ++k)
            copy.pattern[k] = SwapStones(base.pattern[k]);
        copy.pattern[6] = '\0';
        copy.score = base.score;
        copy.length = base.length;
        copy.colour = CellOpponent;
    }

    // Every S letter is a space at first, in ascending order.
    for (int32_t r = 1; r <= templateCount; ++r) {
        PatternTemplate& row = TemplateTable[r];
        row.spaceCount = 0;
        for (int k = 0; k < row.length; ++k)
            if (row.pattern[k] == 'S')
                row.spacePositions[++row.spaceCount] = static_cast<int8_t>(k);
    }

    // Trimming: far from the stones, the outermost space of a long empty run is
    // not worth a move. The two passes look only at where the first run of four,
    // then of three, empty cells begins.
    for (int32_t r = 1; r <= templateCount; ++r)
        if (FirstOccurrence(TemplateTable[r].pattern, "SSSS") == 1)
            RemoveFirstSpace(TemplateTable[r]);
    for (int32_t r = 1; r <= templateCount; ++r) {
        const int32_t at = FirstOccurrence(TemplateTable[r].pattern, "SSS");
        if (at == 1)
            RemoveFirstSpace(TemplateTable[r]);
        else if (at == 4)
            RemoveLastSpace(TemplateTable[r]);
    }

    for (int32_t r = 1; r <= templateCount; ++r) {
        const char* p = TemplateTable[r].pattern;
        PatternIndex[PatternKey(LetterCode(p[0]), LetterCode(p[1]), LetterCode(p[2]),
                                LetterCode(p[3]), LetterCode(p[4]), LetterCode(p[5]))] = r;
    }
    return templateCount;
}

} // namespace classic
