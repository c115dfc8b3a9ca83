#include "DesktopAppTest.h"
#include "ShapeSnapshots.h"
#include "Wait.h"

#include <QList>

#include <string>

namespace {

using NotchPanelE2eTest = DesktopAppTest;

// The rows of `shot`, below the notch's ears (row 20 on), that show across
// at least half of the columns from `left` to `right` a line of the
// silhouette's faint outline (or anything lighter) with black in the two
// rows below it: the bottom outline of a frame drawn before, or more of what
// the window held. The silhouette's own bottom outline has the screen below
// it; the open panel's content, blurred as it comes, crosses no more than a
// tenth of them.
QList<int> rowsWithAnEarlierOutline(const QImage &shot, int left, int right)
{
    QList<int> rows;
    for (int y = 20; y + 2 < shot.height(); ++y) {
        int crossed = 0;
        for (int x = left; x <= right; ++x)
            crossed += qGray(shot.pixel(x, y)) >= 12 && qGray(shot.pixel(x, y + 1)) <= 8 && qGray(shot.pixel(x, y + 2)) <= 8 ? 1 : 0;
        if (2 * crossed >= right - left + 1)
            rows.append(y);
    }
    return rows;
}

// A window that is already the active one when the app starts, so nothing
// but its own state changes afterwards.
class NotchPanelWithActiveWindowE2eTest : public DesktopAppTest {
protected:
    void beforeLaunch() override { window = desktopClient.showWindow(QRect(100, 600, 200, 100), NotchDesktop::Shade::black); }

    xcb_window_t window = XCB_NONE;
};

} // namespace

// The private display has no top panel and no compositor: a simulated notch
// of 190 × 32, a banner of 380 × 104 (the notch height plus 72).
TEST_F(NotchPanelE2eTest, NotchShowsAtTheTopCentreAndABannerGrowsItForItsDuration)
{
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(190, 32))) << "last seen " << desktopClient.last().x() << "," << desktopClient.last().y() << " "
                                                            << desktopClient.last().width() << "x" << desktopClient.last().height();

    const auto result = quib.run({QStringLiteral("notify"), QStringLiteral("--title"), QStringLiteral("T"), QStringLiteral("--body"),
                                  QStringLiteral("B"), QStringLiteral("--duration"), QStringLiteral("2")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(380, 104))) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(190, 32))) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
}

// Without a compositor the window shows only inside its shape, which
// follows the silhouette as it grows. Each time the shape changes in the
// first frames of an opening (while the silhouette is less than 80 high,
// before the open panel's content shows), the screen shows the silhouette
// alone: no outline of an earlier frame, nor anything else the window drew
// before, between its body and its bottom edge.
TEST_F(NotchPanelE2eTest, AnOpeningShowsNoEarlierOutlineBelowTheSilhouette)
{
    ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
    ShapeSnapshots snapshots(display.name());
    ASSERT_TRUE(snapshots.follow(QPoint(desktop.width() / 2, 0)));
    const QRect area(desktop.width() / 2 - 300, 0, 600, 120);
    for (int opening = 1; opening <= 5; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        snapshots.skipPending();
        display.movePointer(QPoint(desktop.width() / 2, 10));
        for (int frame = 1;; ++frame) {
            const QImage shot = snapshots.next(area);
            ASSERT_FALSE(shot.isNull()) << "the shape stopped changing at frame " << frame;
            const int height = NotchDesktop::notchBoundsIn(shot).height();
            // The open panel's content may show from here on.
            if (height >= 80)
                break;
            EXPECT_EQ(rowsWithAnEarlierOutline(shot, area.width() / 2 - 60, area.width() / 2 + 60), QList<int>())
                << "frame " << frame << ", " << height << " high";
        }
        display.movePointer(QPoint(desktop.width() / 2, 600));
        ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32))) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
    }
}

TEST_F(NotchPanelE2eTest, FullScreenWindowHidesTheNotchOfItsScreen)
{
    ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
    desktopClient.showFullScreenWindow();
    EXPECT_TRUE(waitUntil([&] { return desktopClient.notchBounds().top() > 0 || desktopClient.notchBounds().isEmpty(); }, 5000));
    // Only the window is left to see.
    EXPECT_EQ(desktopClient.notchBounds(), QRect(100, 600, 200, 100).intersected(QRect(0, 0, desktop.width(), 400)));
}

TEST_F(NotchPanelWithActiveWindowE2eTest, ActiveWindowGoingFullScreenByItselfHidesTheNotchUntilItLeaves)
{
    ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
    desktopClient.setFullScreen(window, true);
    EXPECT_TRUE(waitUntil([&] { return desktopClient.notchBounds().top() > 0 || desktopClient.notchBounds().isEmpty(); }, 5000));
    desktopClient.setFullScreen(window, false);
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
}

TEST_F(NotchPanelE2eTest, WindowMappedLaterOverTheNotchLeavesItInFront)
{
    ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
    // A white window hides the notch from the screenshot wherever it covers
    // it.
    desktopClient.showWindow(QRect(340, 0, 600, 300), NotchDesktop::Shade::white);
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(190, 32))) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
}
