// The small helpers both engines share: spans of the wrapping tick counter
// and the SplitMix64 step.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/splitmix.h"
#include "common/ticks.h"

namespace {

// Spans as the engines' clock checks take them; the rows around 0 and 2^31
// are where a difference taken the wrong way or in the wrong width fails.
TEST(ElapsedTicks, SpansAcrossTheWrapOfTheCounter) {
    struct Case {
        const char* name;
        uint32_t now;
        uint32_t since;
        uint32_t elapsed;
        int32_t signedElapsed;
    };
    const Case cases[] = {
        {"a plain span", 1100, 1000, 100, 100},
        {"no time", 7, 7, 0, 0},
        {"across the wrap", 5, 0xFFFFFFFBu, 10, 10},
        {"the wrap itself", 0, UINT32_MAX, 1, 1},
        {"a reading before its start", 1000, 1100, 0xFFFFFF9Cu, -100},
        {"a reading before its start, across the wrap", 0xFFFFFFFBu, 5, 0xFFFFFFF6u, -10},
        {"the longest span the signed reading keeps", 0x7FFFFFFFu, 0, 0x7FFFFFFFu, INT32_MAX},
        {"one more reads as the earliest", 0x80000000u, 0, 0x80000000u, INT32_MIN},
        {"the longest unsigned span", 0xFFFFFFFEu, 0xFFFFFFFFu, UINT32_MAX, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElapsedTicks(c.now, c.since), c.elapsed) << c.name;
        EXPECT_EQ(SignedElapsedTicks(c.now, c.since), c.signedElapsed) << c.name;
    }
    static_assert(ElapsedTicks(3, UINT32_MAX) == 4);
    static_assert(SignedElapsedTicks(UINT32_MAX, 3) == -4);
}

// The published outputs of the SplitMix64 generator for two seeds, and the
// state moving by the fixed odd increment each step: Plus's Zobrist keys and
// the scripted platform's draws depend on exactly this stream.
TEST(SplitMix64, GivesThePublishedStream) {
    struct Case {
        uint64_t seed;
        uint64_t draws[5];
    };
    const Case cases[] = {
        {0,
         {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
          0xF88BB8A8724C81ECull, 0x1B39896A51A8749Bull}},
        {1234567,
         {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
          4593380528125082431ull, 16408922859458223821ull}},
    };
    for (const Case& c : cases) {
        uint64_t state = c.seed;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(SplitMix64(state), c.draws[i]) << "seed " << c.seed << ", draw " << i;
            EXPECT_EQ(state, c.seed + static_cast<uint64_t>(i + 1) * 0x9E3779B97F4A7C15ull);
        }
    }
    // Usable at compile time, as the Zobrist keys are made.
    constexpr uint64_t first = [] {
        uint64_t state = 0;
        return SplitMix64(state);
    }();
    static_assert(first == 0xE220A8397B1DCDAFull);
}

} // namespace
