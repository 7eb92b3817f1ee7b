/*
 * Plays one scripted session through the protocol loop, then checks its replies and tick count.
 */
#include <gtest/gtest.h>

#include "platform.h"
#include "protocol.h"

TEST(Smoke, BeginOpensAtTheCentreAndPauses) {
    StartUp();
    PlatformUseScript("START 20\r\nBEGIN\r\nEND\r\n");
    EXPECT_EQ(ProtocolLoop(), 0);
    // Size 20 puts the centre at 20 / 2 = 10.
    EXPECT_EQ(PlatformScriptOutput(), "OK\r\n10,10\r\n");
    EXPECT_EQ(platform.scriptTick, 100u);
}
