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

namespace {

class WaylandPresetE2eTest : public SwayDesktopTest {};

} // namespace

// A preset naming Wayland where no compositor answers on the session's
// socket (Qt's Wayland platform would end the app at start): the app runs
// through XWayland, its notch at the top centre, and says why.
TEST_F(WaylandPresetE2eTest, APresetNamingWaylandWithoutACompositorRunsThroughXWayland)
{
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-quib-absent"));
    app = std::make_unique<RunningQuib>(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app->waitUntilReady(observer)) << app->errorOutput().toStdString();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    // The log is read as it comes, behind the pictures.
    const auto logged = [&](const char *line) { return waitUntil([&] { return app->errorOutput().contains(QLatin1String(line)); }); };
    EXPECT_TRUE(logged("no Wayland compositor answers; the app runs through XWayland (QT_QPA_PLATFORM=wayland set aside)")) << app->errorOutput().toStdString();
    EXPECT_TRUE(logged("a Wayland session, through XWayland")) << app->errorOutput().toStdString();
}
