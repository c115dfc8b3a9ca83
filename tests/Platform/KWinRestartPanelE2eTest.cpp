// A panel of the app's (quib-panel-probe) on a headless KWin that ends as a
// crash ends it and that its wrapper starts again: the window server alone,
// without the notch's manager, which builds its panels anew as the screens
// come back, brings the panel back on the new KWin, and it hides and shows
// again there. A panel whose overlay shows frames from its thread
// (quib-overlay-probe) lives through the restart too: the overlay of the
// connection that ended goes with it, and one on the new connection shows
// frames again.

#include "KWinDesktopTest.h"
#include "LineProcess.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KWinRestartPanelE2eTest : public KWinDesktopTest {
protected:
    explicit KWinRestartPanelE2eTest(const char *program = "quib-panel-probe")
        : m_program(program)
    {
    }

    void SetUp() override
    {
        if (QT_VERSION < QT_VERSION_CHECK(6, 6, 0))
            GTEST_SKIP() << "Qt " QT_VERSION_STR " ends the program when its compositor ends; Qt connects again from 6.6 on (Debian 13)";
        ASSERT_NO_FATAL_FAILURE(KWinDesktopTest::SetUp());
        if (IsSkipped())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kwin.waylandDisplay());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // As the app sets them: the panels' surfaces get no role of the
        // toolkit's, and the toolkit connects again.
        environment.insert(QStringLiteral("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_WAYLAND_RECONNECT"), QStringLiteral("1"));
        WaylandDesktop::unwindFully(environment);
        probe.process().setProcessEnvironment(environment);
        ASSERT_TRUE(probe.start(QStringLiteral(QUIB_BINARY_DIR "/bin/") + QLatin1String(m_program), {}));
        ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "ready"; })) << errors();
    }

    std::string errors() { return probe.process().readAllStandardError().toStdString(); }
    // Whether the probe's panel shows at the top centre of the first output:
    // in a picture where KWin takes them, else in KWin's list of windows.
    bool panelShows()
    {
        if (kwin.canTakeScreenshots())
            return isClosed(seen = NotchDesktop::notchBoundsIn(kwin.screenshot(0)));
        return std::ranges::any_of(probeWindows(), [&](const QRect &frame) { return isCentred(seen = frame); });
    }
    bool panelHidden()
    {
        if (kwin.canTakeScreenshots())
            return (seen = NotchDesktop::notchBoundsIn(kwin.screenshot(0))).isEmpty();
        return probeWindows().isEmpty();
    }
    QList<QRect> probeWindows()
    {
        QList<QRect> frames;
        for (const HeadlessKWin::Window &window : kwin.windows().value_or(QList<HeadlessKWin::Window>())) {
            if (window.processId == probe.process().processId())
                frames.append(window.frame);
        }
        return frames;
    }

    LineProcess probe;

private:
    const char *const m_program;
};

class KWinRestartOverlayE2eTest : public KWinRestartPanelE2eTest {
protected:
    KWinRestartOverlayE2eTest()
        : KWinRestartPanelE2eTest("quib-overlay-probe")
    {
    }

    // Shows the overlay on the connection of now; whether it shows.
    bool showOverlay()
    {
        probe.writeLine("overlay");
        const std::optional<QByteArray> answer = probe.waitForLine([](const QByteArray &line) { return line.startsWith("overlay"); });
        return answer && *answer != "overlay hidden";
    }
    // Whether the overlay's pictures change on the first output from
    // moment to moment (where KWin takes screenshots).
    bool framesRun(const QRect &overlay)
    {
        const QImage first = kwin.screenshot(0).copy(overlay);
        return !first.isNull() && waitUntil([&] { return kwin.screenshot(0).copy(overlay) != first; }, 5000);
    }
};

} // namespace

TEST_F(KWinRestartPanelE2eTest, APanelShownComesBackOnTheNewKWinAndShowsAgainAfterHiding)
{
    probe.writeLine("show");
    ASSERT_TRUE(waitUntil([&] { return panelShows(); })) << "shown: " << lastSeen() << errors();
    ASSERT_TRUE(kwin.restartCompositor()) << kwin.log().constData();
    EXPECT_TRUE(waitUntil([&] { return panelShows(); })) << "back: " << lastSeen() << errors();
    probe.writeLine("hide");
    EXPECT_TRUE(waitUntil([&] { return panelHidden(); })) << "hidden: " << lastSeen() << errors();
    probe.writeLine("show");
    EXPECT_TRUE(waitUntil([&] { return panelShows(); })) << "shown again: " << lastSeen() << errors();
    // Without a protocol error, which ends the program at once.
    probe.closeInput();
    EXPECT_EQ(probe.waitForExit(), std::optional<int>(0)) << errors();
}

TEST_F(KWinRestartOverlayE2eTest, AnOverlayShowingFramesLivesThroughTheRestartAndShowsFramesOnTheNewKWin)
{
    ASSERT_TRUE(waitUntil([&] { return panelShows(); })) << "shown: " << lastSeen() << errors();
    ASSERT_TRUE(showOverlay()) << errors();
    probe.writeLine("animate");
    ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "animating"; })) << errors();
    // The overlay's area on the output, as the probe places it.
    const QRect overlay = QRect(10, 6, 40, 20).translated(seen.topLeft());
    if (kwin.canTakeScreenshots()) {
        EXPECT_TRUE(framesRun(overlay)) << "before the restart";
    }

    ASSERT_TRUE(kwin.restartCompositor()) << kwin.log().constData();
    EXPECT_TRUE(waitUntil([&] { return panelShows(); })) << "back: " << lastSeen() << errors();
    // The passes handed meanwhile went nowhere; shown again, the overlay is
    // one of the new connection's.
    EXPECT_TRUE(showOverlay()) << errors();
    if (kwin.canTakeScreenshots()) {
        EXPECT_TRUE(framesRun(overlay)) << "after the restart";
    }
    probe.writeLine("ping");
    EXPECT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "pong"; })) << errors();
    // Without a protocol error, which ends the program at once, and without
    // its threads holding the end.
    probe.closeInput();
    EXPECT_EQ(probe.waitForExit(), std::optional<int>(0)) << errors();
}
