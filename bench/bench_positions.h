// The bench suite's positions, compiled in from bench/positions/*.txt so that
// the bench runs anywhere without the source tree.
#pragma once

#include <cstddef>

struct BenchPosition {
    const char* name; // the file name without its extension
    const char* text; // the file: a BOARD block that ends with DONE
};

extern const BenchPosition benchPositions[];
extern const size_t benchPositionCount;
