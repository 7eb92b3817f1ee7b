// Spans of the millisecond tick counter (TickCount), which is 32 bits wide
// and wraps about every 49.7 days.
#pragma once

#include <cstdint>

// Milliseconds from the reading `since` to the later reading `now`: the
// difference is taken unsigned, so it is right across a wrap of the counter
// for any span under 2^32 ms.
constexpr uint32_t ElapsedTicks(uint32_t now, uint32_t since) {
    return now - since;
}

// The same span read as signed, for a reading `now` that may come before
// `since` (a clock set back, a deadline not reached yet): negative then, as
// long as the two lie within 2^31 ms of each other.
constexpr int32_t SignedElapsedTicks(uint32_t now, uint32_t since) {
    return static_cast<int32_t>(now - since);
}
