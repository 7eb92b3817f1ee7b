#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classic/board.h"
#include "classic/game_record.h"
#include "classic/protocol.h"
#include "common/platform.h"
#include "common/scripted.h"

namespace classic {

// The engine's time account grows through a game; after 2^31 ms of thinking
// it must stay at its largest value rather than wrap to a negative time.
TEST(TimeAccount, SaturatesInsteadOfWrapping) {
    StartUp();
    PlatformUseScript("START 20\r\nINFO timeout_turn 1000\r\n");
    ProtocolLoop();
    PlatformUseScript("BOARD\r\n10,10,2\r\n11,11,1\r\nDONE\r\nEND\r\n");
    scripted.tickStep = 100; // every search takes far more than 5 ms
    game.timeUsed = INT32_MAX - 5;
    EXPECT_EQ(ProtocolLoop(), 0);
    EXPECT_EQ(game.timeUsed, INT32_MAX);
}

// The bounded clock that the fuzz target relies on: after the reads allowed
// per line the clock reports the longest elapsed time a signed difference can
// hold, measured from the tick of the line, until the next line arrives.
TEST(ScriptedClock, RunsOutAfterTheReadsAllowedPerLine) {
    PlatformUseScript("first\nsecond\n");
    scripted.tickStep = 10;
    scripted.tickReadsPerLine = 2;
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(TickCount(), 0u);
    EXPECT_EQ(TickCount(), 10u);
    EXPECT_EQ(TickCount(), static_cast<uint32_t>(INT32_MAX));
    EXPECT_EQ(TickCount(), static_cast<uint32_t>(INT32_MAX));
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(TickCount(), 20u);
    EXPECT_EQ(TickCount(), 30u);
    EXPECT_EQ(TickCount(), 20u + static_cast<uint32_t>(INT32_MAX));
}

} // namespace classic
