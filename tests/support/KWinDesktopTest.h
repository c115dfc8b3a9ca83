#pragma once

#include "HeadlessKWin.h"
#include "NotchDesktop.h"
#include "PanelInputRegions.h"
#include "PrivateBus.h"
#include "QuibProcess.h"
#include "VirtualPointer.h"
#include "Wait.h"
#include "WaylandDesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The real app in a Wayland session of KWin's: a headless KWin with two
// outputs side by side, white windows over them, moved by KWin's fake input.
// The notch is seen through KWin's screenshots where KWin takes them (KWin
// 5 here), else through the input region the app gives the notch's surface,
// read from its log of its Wayland requests (KWin 6 composites with QPainter
// without a GPU, and takes no pictures then). The app chooses its platform
// and runs natively. Each test starts it.
class KWinDesktopTest : public ::testing::Test {
protected:
    static constexpr QSize closedNotch = WaylandDesktop::closedNotch;

    // Two outputs of `outputSize` pixels at `scale`.
    explicit KWinDesktopTest(QSize outputSize = QSize(1280, 800), double scale = 1)
        : kwin(bus, outputSize, 2, scale)
    {
    }

    void SetUp() override
    {
        if (const QStringList missing = HeadlessKWin::missingPrograms(); !missing.isEmpty())
            GTEST_SKIP() << "no KWin session can run here: " << missing.join(QStringLiteral(", ")).toStdString()
                         << " missing (scripts/test-packages.txt lists them)";
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(kwin.start()) << kwin.log().constData();
        ASSERT_TRUE(kwin.startPointer(pointer)) << "KWin's fake input\n" << kwin.log().constData();
        // Away from the notches until the test moves it.
        ASSERT_TRUE(pointer.move(QPoint(kwin.outputSize().width() / 2, 600)));
        quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), kwin.waylandDisplay());
        quib.environment().remove(QStringLiteral("DISPLAY"));
        quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!kwin.canTakeScreenshots())
            quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        WaylandDesktop::unwindFully(quib.environment());
    }
    void TearDown() override { app.reset(); }

    void launch()
    {
        app = std::make_unique<RunningQuib>(quib, RunningQuib::ErrorOutput::captured);
        ASSERT_TRUE(app->waitUntilReady(observer)) << app->errorOutput().toStdString();
    }

    // The notch's bounds on output `index` now, in the output's
    // coordinates: in a picture, or as the running app gave its surface's
    // input region.
    QRect notchBounds(int index)
    {
        if (kwin.canTakeScreenshots())
            return NotchDesktop::notchBoundsIn(kwin.screenshot(index));
        // A log of an app that has ended tells what no longer shows.
        if (!app || !app->isRunning())
            return {};
        return panelInputBounds(app->errorOutput(), HeadlessKWin::outputName(index), kwin.output(index).width());
    }
    // Waits (bounded) for the notch's bounds on output `index` to satisfy
    // `accept`; `seen` keeps the bounds seen last.
    bool waitForNotch(const std::function<bool(const QRect &)> &accept, int index = 0)
    {
        return waitUntil(
            [&] {
                seen = notchBounds(index);
                return accept(seen);
            },
            10000);
    }
    bool isCentred(const QRect &bounds) const { return WaylandDesktop::isCentred(bounds, kwin.outputSize().width()); }
    bool isClosed(const QRect &bounds) const { return WaylandDesktop::isClosed(bounds, kwin.outputSize().width()); }
    bool isOpen(const QRect &bounds) const { return WaylandDesktop::isOpen(bounds, kwin.outputSize().width()); }
    // The point `at` of output `index` in the desktop's coordinates.
    QPoint on(int index, const QPoint &at) const { return kwin.output(index).topLeft() + at; }

    // The bounds seen last (and how), and what the app wrote.
    std::string lastSeen() const
    {
        return std::string(kwin.canTakeScreenshots() ? "in a picture" : "as the input region") + ", last seen " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) + "+" + std::to_string(seen.x()) + "+"
            + std::to_string(seen.y()) + "\n" + (app && kwin.canTakeScreenshots() ? app->errorOutput().toStdString() : std::string());
    }

    PrivateBus bus{PrivateBus::Role::session, PrivateBus::Users::all};
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    HeadlessKWin kwin;
    VirtualPointer pointer;
    QuibProcess quib;
    std::unique_ptr<RunningQuib> app;
    QRect seen;
};
