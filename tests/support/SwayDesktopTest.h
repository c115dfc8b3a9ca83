#pragma once

#include "HeadlessSway.h"
#include "LineProcess.h"
#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "QuibProcess.h"
#include "Wait.h"
#include "WaylandDesktop.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

// The real app in a Wayland session: a headless sway with a foot terminal
// (white) over its output, moved by the compositor's own virtual pointer and
// seen through grim. The session has no top panel, so the notch is the
// simulated one, 190 × 32. Each test chooses how the app runs and starts it.
class SwayDesktopTest : public ::testing::Test {
protected:
    static constexpr QSize closedNotch = WaylandDesktop::closedNotch;

    explicit SwayDesktopTest(HeadlessSway::Backend backend = HeadlessSway::Backend::Headless, QSize outputSize = QSize(1280, 800))
        : sway(outputSize, backend)
    {
    }

    void SetUp() override
    {
        if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty())
            GTEST_SKIP() << "no Wayland session can run here: " << missing.join(QStringLiteral(", ")).toStdString()
                         << " missing (scripts/test-packages.txt lists them)";
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(sway.start()) << sway.log().constData();
        ASSERT_TRUE(sway.startPointer(pointer)) << "the virtual pointer";
        // Away from the notch until the test moves it.
        ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 600)));
        quib.environment().insert(QStringLiteral("DISPLAY"), sway.x11Display());
        quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
        WaylandDesktop::unwindFully(quib.environment());
    }
    void TearDown() override { app.reset(); }

    // Starts `program` (a probe of the app's panels, in the build's bin/)
    // as a client of the session, with the environment the app sets for
    // itself; true once it says it is ready.
    bool startProbe(LineProcess &probe, const QString &program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // As the app sets it: the panels' surfaces get no role of the toolkit's.
        environment.insert(QStringLiteral("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"), QStringLiteral("1"));
        WaylandDesktop::unwindFully(environment);
        probe.process().setProcessEnvironment(environment);
        return probe.start(QStringLiteral(QUIB_BINARY_DIR "/bin/") + program, {})
            && probe.waitForLine([](const QByteArray &line) { return line == "ready"; });
    }

    // Waits (bounded) for the notch's bounds on `output` (by default the
    // first) to satisfy `accept`; `seen` keeps the bounds seen last.
    bool waitForNotch(const std::function<bool(const QRect &)> &accept, const QString &output = {})
    {
        return waitUntil(
            [&] {
                seen = NotchDesktop::notchBoundsIn(sway.screenshot(output));
                return accept(seen);
            },
            10000);
    }
    bool isCentred(const QRect &bounds) const { return WaylandDesktop::isCentred(bounds, sway.size().width()); }
    bool isClosed(const QRect &bounds) const { return WaylandDesktop::isClosed(bounds, sway.size().width()); }
    bool isOpen(const QRect &bounds) const { return WaylandDesktop::isOpen(bounds, sway.size().width()); }
    // Twice: the pointer comes to rest on the notch, which opens, then goes
    // down through the open panel onto the terminal below it, and the notch
    // closes.
    void hoverOpensAndLeavingCloses()
    {
        for (const char *round : {"first hover", "second hover"}) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 10)));
            ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();
            ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 60)));
            ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 500)));
            EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "closed: " << lastSeen();
        }
    }
    // The bounds seen last, and what the app wrote when it keeps its errors.
    std::string lastSeen() const
    {
        return "last seen " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) + "+" + std::to_string(seen.x()) + "+"
            + std::to_string(seen.y()) + "\n" + (app ? app->errorOutput().toStdString() : std::string());
    }

    PrivateBus bus;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    HeadlessSway sway;
    VirtualPointer pointer;
    QuibProcess quib;
    std::unique_ptr<RunningQuib> app;
    QRect seen;
};
