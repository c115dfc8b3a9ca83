// The real app on a headless KWin whose two outputs, 1920 × 1080 pixels
// each, are at a fractional scale (1.25, 1.5) from the start: on each the
// notch rests closed at the top centre, the panels are drawn at the
// outputs' scale (their buffers no larger or smaller than their pictures:
// where the toolkit takes fractional scales; elsewhere at the whole scale
// above, which KWin shrinks), hover opens the notch and leaving closes it,
// and the app quits cleanly.

#include "KWinDesktopTest.h"
#include "PanelBuffers.h"

#include <gtest/gtest.h>

#include <csignal>

#include <cmath>
#include <string>

namespace {

class KWinAtScalesE2eTest : public KWinDesktopTest, public ::testing::WithParamInterface<double> {
protected:
    KWinAtScalesE2eTest()
        : KWinDesktopTest(QSize(1920, 1080), GetParam())
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KWinDesktopTest::SetUp());
        if (IsSkipped())
            return;
        // The panels' buffers, in the app's log.
        quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    }

    // How many of the notch's units a point is where it is seen: pixels in
    // a picture, points in the input region the app gives.
    double seenAt() const { return kwin.canTakeScreenshots() ? GetParam() : 1; }
    // Hung from the top edge at the centre of output `index`, as seen.
    bool isCentredOn(const QRect &bounds, int index) const
    {
        return WaylandDesktop::isCentredAt(bounds, kwin.output(index).width() * seenAt(), seenAt());
    }
    bool isClosedOn(const QRect &bounds, int index) const
    {
        return WaylandDesktop::isClosedAt(bounds, kwin.output(index).width() * seenAt(), seenAt());
    }
};

} // namespace

TEST_P(KWinAtScalesE2eTest, TheNotchIsDrawnAtTheOutputsScaleAndOpensOnHover)
{
    const double scale = GetParam();
    launch();
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosedOn(bounds, index); }, index)) << lastSeen();
    }
    EXPECT_TRUE(waitUntil([&] { return PanelBuffers::isDrawnAt(app->errorOutput(), scale); })) << [&] {
        const PanelBuffers::Panel panel = PanelBuffers::lastPanel(app->errorOutput());
        return "a panel of " + std::to_string(panel.points.width()) + "x" + std::to_string(panel.points.height()) + " points in a buffer of "
            + std::to_string(panel.pixels.width()) + "x" + std::to_string(panel.pixels.height()) + " pixels";
    }();

    const int middle = kwin.output(0).width() / 2;
    ASSERT_TRUE(pointer.move(on(0, QPoint(middle, 10))));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentredOn(bounds, 0) && bounds.height() > 100 * seenAt(); })) << "open: " << lastSeen();
    ASSERT_TRUE(pointer.move(on(0, QPoint(middle, 500))));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosedOn(bounds, 0); })) << "closed: " << lastSeen();

    ASSERT_TRUE(app->isRunning());
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().right(2000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(FractionalScales, KWinAtScalesE2eTest, ::testing::Values(1.25, 1.5));
