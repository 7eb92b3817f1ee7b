// The SplitMix64 step: a 64-bit state moved on by a fixed odd constant, and
// a mix of it as the next draw. Fast, every state has a full period of 2^64,
// and constexpr, so compile-time tables (Plus's Zobrist keys) draw from it
// as the run-time random source does.
#pragma once

#include <cstdint>

constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
