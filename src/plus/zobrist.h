// Zobrist keys: one random 64-bit word per colour and grid square, and one
// for the side to move, made at compile time from a fixed seed so that every
// build and every run hashes alike.
#pragma once

#include <array>
#include <cstdint>

#include "plus/types.h"

namespace plus {

struct ZobristKeys {
    std::array<std::array<uint64_t, GridCells>, 2> stone;
    uint64_t side;
};

constexpr uint64_t ZobristStep(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr ZobristKeys MakeZobristKeys() {
    ZobristKeys keys{};
    uint64_t state = 0x2E1F0A5C0DE5EEDull;
    for (auto& colour : keys.stone)
        for (uint64_t& key : colour)
            key = ZobristStep(state);
    keys.side = ZobristStep(state);
    return keys;
}

inline constexpr ZobristKeys zobrist = MakeZobristKeys();

} // namespace plus
