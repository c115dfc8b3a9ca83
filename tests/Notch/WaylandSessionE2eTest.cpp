// The real app in a Wayland session, through XWayland, on a headless sway
// with a foot terminal (a Wayland window) over the whole output, moved by the
// compositor's own virtual pointer and seen through grim: the notch rests at
// the top centre, hovering opens it, and moving the pointer onto the Wayland
// window closes it, although the X server then no longer hears the pointer.

#include "SwayDesktopTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WaylandSessionE2eTest : public SwayDesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SwayDesktopTest::SetUp());
        if (IsSkipped())
            return;
        quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app = std::make_unique<RunningQuib>(quib);
        ASSERT_TRUE(app->waitUntilReady(observer));
    }
};

} // namespace

TEST_F(WaylandSessionE2eTest, HoveringOpensTheNotchAndMovingOntoAWaylandWindowClosesIt)
{
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();

    // Twice: the pointer, unseen over the terminal, is seen again on the
    // notch.
    hoverOpensAndLeavingCloses();
}
