// The real app in a Wayland session of KWin's (Plasma): a headless KWin with
// two outputs side by side, white windows over them. The notch is a layer
// surface at the top centre of each output, opens on hover and closes on
// leave, shows a banner sent from the command line, and gives its menu on a
// right click, which a click outside closes. A full-screen window hides the
// notch on its output alone, which the app learns from KWin's list of
// windows (granted through the app's launcher entry). None of the app's
// surfaces covers an output.

#include "KWinDesktopTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class KWinSessionE2eTest : public KWinDesktopTest {
protected:
    // The app's surfaces in KWin's list, by frame; empty when the list
    // could not be read.
    QList<QRect> appSurfaces()
    {
        QList<QRect> frames;
        for (const HeadlessKWin::Window &window : kwin.windows().value_or(QList<HeadlessKWin::Window>())) {
            if (window.processId == app->processId())
                frames.append(window.frame);
        }
        return frames;
    }
    std::string describe(const QList<QRect> &frames) const
    {
        std::string text;
        for (const QRect &frame : frames)
            text += std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "+" + std::to_string(frame.x()) + "+" + std::to_string(frame.y()) + " ";
        return text;
    }
};

} // namespace

TEST_F(KWinSessionE2eTest, TheNotchRestsAtTheTopCentreOfEachOutputOpensOnHoverAndClosesOnLeave)
{
    launch();
    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "the closed notch: " << lastSeen();
    }
    EXPECT_TRUE(app->errorOutput().contains(QLatin1String("the panels are its layer surfaces"))) << app->errorOutput().toStdString();

    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        const int middle = kwin.outputSize().width() / 2;
        ASSERT_TRUE(pointer.move(on(index, QPoint(middle, 10))));
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); }, index)) << "open: " << lastSeen();
        // Down through the open panel onto the white window below it.
        ASSERT_TRUE(pointer.move(on(index, QPoint(middle, 60))));
        ASSERT_TRUE(pointer.move(on(index, QPoint(middle, 500))));
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "closed: " << lastSeen();
    }
}

TEST_F(KWinSessionE2eTest, ABannerFromTheCommandLineShows)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const auto banner = quib.run({QStringLiteral("notify"), QStringLiteral("--title"), QStringLiteral("Compilação"), QStringLiteral("--body"),
                                  QStringLiteral("Terminou"), QStringLiteral("--duration"), QStringLiteral("3")});
    ASSERT_EQ(banner.exitCode, 0) << banner.err.toStdString();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentred(bounds) && std::abs(bounds.height() - 104) <= 1; })) << "the banner: " << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "after the banner: " << lastSeen();
}

TEST_F(KWinSessionE2eTest, TheRightClickMenuOpensAtThePointerAndAClickOutsideClosesIt)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    QList<QRect> panels;
    ASSERT_TRUE(waitUntil([&] { return (panels = appSurfaces()).size() == kwin.outputCount(); })) << describe(panels);
    const QPoint onNotch(kwin.outputSize().width() / 2, 12);
    for (const char *round : {"first menu", "second menu"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(pointer.move(onNotch - QPoint(0, 2)));
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();
        ASSERT_TRUE(pointer.rightClick(onNotch));
        // The menu, a surface of the app's with its corner at the pointer,
        // over the white window below the notch.
        QList<QRect> surfaces;
        const auto menuAtPointer = [&] {
            for (const QRect &frame : std::as_const(surfaces)) {
                if (!panels.contains(frame) && (frame.topLeft() - onNotch).manhattanLength() <= 4 && frame.bottom() > closedNotch.height() + 20)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil([&] {
            surfaces = appSurfaces();
            return menuAtPointer();
        })) << "no menu at the pointer: " << describe(surfaces) << "\n"
            << app->errorOutput().toStdString();

        // A click on the white window closes it.
        ASSERT_TRUE(pointer.click(QPoint(200, 600)));
        EXPECT_TRUE(waitUntil([&] {
            surfaces = appSurfaces();
            return surfaces.size() == panels.size();
        })) << "the menu stays: " << describe(surfaces);
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "closed: " << lastSeen();
    }
    EXPECT_TRUE(app->isRunning());
}

TEST_F(KWinSessionE2eTest, AFullScreenWindowHidesTheNotchOnItsOutputAlone)
{
    launch();
    for (int index = 0; index < kwin.outputCount(); ++index)
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "the closed notch " << index << ": " << lastSeen();

    ASSERT_TRUE(kwin.setFullScreen(0, true)) << kwin.log().constData();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return bounds.isEmpty(); })) << "hidden: " << lastSeen();
    // Beyond the covering: KWin's list of windows tells the app, which
    // closes that notch and lets every click through it.
    const QString hides = QStringLiteral("a full-screen window on the screen \"%1\"; its notch hides").arg(HeadlessKWin::outputName(0));
    const QString shows = QStringLiteral("no full-screen window on the screen \"%1\"; its notch shows").arg(HeadlessKWin::outputName(0));
    EXPECT_TRUE(app->waitForLog(hides)) << lastSeen();
    EXPECT_TRUE(isClosed(notchBounds(1))) << "the other output keeps its notch";
    EXPECT_FALSE(app->errorOutput().contains(QStringLiteral("\"%1\"; its notch hides").arg(HeadlessKWin::outputName(1))))
        << "the other output's notch was held closed";

    ASSERT_TRUE(kwin.setFullScreen(0, false)) << kwin.log().constData();
    EXPECT_TRUE(app->waitForLog(shows)) << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "back: " << lastSeen();
}

// Only the notch's own surfaces, each within its output and narrower and
// lower than it, are the app's, before and after the panels open and a
// menu comes and goes; and a click beside the closed notch, within its
// surface's frame, reaches the window below.
TEST_F(KWinSessionE2eTest, NoSurfaceOfTheAppsCoversAnOutputOrTakesClicksBesideTheNotch)
{
    launch();
    for (int index = 0; index < kwin.outputCount(); ++index)
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "the closed notch " << index << ": " << lastSeen();
    QList<QRect> panels;
    ASSERT_TRUE(waitUntil([&] { return (panels = appSurfaces()).size() == kwin.outputCount(); })) << describe(panels);
    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        // Beside the notch, and below it, inside the frame of the panel's
        // surface on that output.
        for (const QPoint &beside : {QPoint(kwin.outputSize().width() / 2 + 200, 12), QPoint(kwin.outputSize().width() / 2, 100)}) {
            const QPoint at = on(index, beside);
            ASSERT_TRUE(std::any_of(panels.cbegin(), panels.cend(), [&](const QRect &panel) { return panel.contains(at); }))
                << "not on a panel's surface: " << describe(panels);
            ASSERT_TRUE(pointer.click(at));
            ASSERT_TRUE(kwin.waitForPress(index, at))
                << "the click at " << at.x() << "," << at.y() << " did not reach the window below; the notches then: " << describe({notchBounds(0), notchBounds(1)})
                << "; the app's surfaces: " << describe(appSurfaces()) << "\nKWin and the white windows:\n"
                << kwin.log().constData() << "\nthe app:\n"
                << app->errorOutput().right(20000).toStdString();
        }
    }
    const auto coversNothing = [&](const char *when) {
        SCOPED_TRACE(when);
        const auto windows = kwin.windows();
        ASSERT_TRUE(windows.has_value()) << kwin.log().constData();
        for (const HeadlessKWin::Window &window : *windows) {
            if (window.processId != app->processId())
                continue;
            bool within = false;
            for (int index = 0; index < kwin.outputCount(); ++index) {
                const QRect output = kwin.output(index);
                within = within || (output.contains(window.frame) && window.frame.width() < output.width() && window.frame.height() < output.height());
            }
            EXPECT_TRUE(within) << "the app's surface " << describe({window.frame}) << "(\"" << window.resourceClass.toStdString() << "\")";
        }
    };
    coversNothing("at the start");
    ASSERT_TRUE(pointer.move(QPoint(kwin.outputSize().width() / 2, 10)));
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();
    coversNothing("open");
    ASSERT_TRUE(pointer.rightClick(QPoint(kwin.outputSize().width() / 2, 12)));
    ASSERT_TRUE(waitUntil([&] { return appSurfaces().size() > kwin.outputCount(); })) << "no menu";
    ASSERT_TRUE(pointer.click(QPoint(200, 600)));
    ASSERT_TRUE(waitUntil([&] { return appSurfaces().size() == kwin.outputCount(); })) << "the menu stays";
    coversNothing("after a menu");
}
