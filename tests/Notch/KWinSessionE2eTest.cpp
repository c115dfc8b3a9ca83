// The real app in a Wayland session of KWin's (Plasma): a headless KWin with
// two outputs side by side.

#include "KWinDesktopTest.h"

#include <gtest/gtest.h>

namespace {

class KWinSessionE2eTest : public KWinDesktopTest {};

} // namespace

TEST_F(KWinSessionE2eTest, TheNotchRestsAtTheTopCentreOfEachOutput)
{
    launch();
    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "the closed notch: " << lastSeen();
    }
}
