// Zobrist keys: one random 64-bit word per colour and grid square, and one
// for the side to move, made at compile time from a fixed seed so that every
// build and every run hashes alike.
#pragma once

#include <array>
#include <cstdint>

#include "common/splitmix.h"
#include "plus/types.h"

namespace plus {

struct ZobristKeys {
    std::array<std::array<uint64_t, GridCells>, 2> stone;
    uint64_t side;
};

constexpr ZobristKeys MakeZobristKeys() {
    ZobristKeys keys{};
    uint64_t state = 0x2E1F0A5C0DE5EEDull;
    for (auto& colour : keys.stone)
        for (uint64_t& key : colour)
            key = SplitMix64(state);
    keys.side = SplitMix64(state);
    return keys;
}

inline constexpr ZobristKeys zobrist = MakeZobristKeys();

} // namespace plus
