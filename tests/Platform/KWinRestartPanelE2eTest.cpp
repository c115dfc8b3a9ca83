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
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KWinRestartPanelE2eTest : public KWinDesktopTest {
protected:
    // Whether the probe writes its requests and events to its error output
    // (WAYLAND_DEBUG).
    enum class Requests { unwritten, written };
    explicit KWinRestartPanelE2eTest(const char *program = "quib-panel-probe", Requests requests = Requests::unwritten)
        : m_program(program)
        , m_requests(requests)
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
        if (m_requests == Requests::written)
            environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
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
    const Requests m_requests;
};

class KWinRestartOverlayE2eTest : public KWinRestartPanelE2eTest {
protected:
    KWinRestartOverlayE2eTest()
        : KWinRestartPanelE2eTest("quib-overlay-probe", Requests::written)
    {
    }

    // Shows the overlay on the connection of now; whether it shows.
    bool showOverlay()
    {
        probe.writeLine("overlay");
        const std::optional<QByteArray> answer = probe.waitForLine([](const QByteArray &line) { return line.startsWith("overlay"); });
        return answer && *answer != "overlay hidden";
    }
    // The frames committed to the overlay's surface made last (a subsurface
    // of the panel's), from the probe's requests.
    qsizetype framesOfTheLatestOverlay()
    {
        requests += QString::fromLocal8Bit(probe.process().readAllStandardError());
        const QRegularExpression made(QStringLiteral(R"(-> wl_subcompositor[@#]\d+\.get_subsurface\(new id wl_subsurface[@#]\d+, wl_surface[@#](\d+), )"));
        QRegularExpressionMatch latest;
        for (auto match = made.globalMatch(requests); match.hasNext();)
            latest = match.next();
        if (!latest.hasMatch())
            return 0;
        const QRegularExpression commit(QStringLiteral(R"(-> wl_surface[@#]%1\.commit\(\))").arg(latest.captured(1)));
        qsizetype commits = 0;
        for (auto match = commit.globalMatch(requests, latest.capturedEnd()); match.hasNext(); match.next())
            ++commits;
        return commits;
    }

    QString requests;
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
    // A second of frames and more.
    EXPECT_TRUE(waitUntil([&] { return framesOfTheLatestOverlay() >= 90; })) << "before the restart";
    const qsizetype subsurfaces = requests.count(QLatin1String(".get_subsurface("));

    ASSERT_TRUE(kwin.restartCompositor()) << kwin.log().constData();
    EXPECT_TRUE(waitUntil([&] { return panelShows(); })) << "back: " << lastSeen() << errors();
    // The passes handed meanwhile went nowhere; shown again, the overlay is
    // one of the new connection's, a subsurface of the panel's new surface,
    // and shows frames again.
    EXPECT_TRUE(showOverlay()) << errors();
    EXPECT_TRUE(waitUntil([&] { return framesOfTheLatestOverlay() >= 90 && requests.count(QLatin1String(".get_subsurface(")) > subsurfaces; }))
        << "after the restart";
    probe.writeLine("ping");
    EXPECT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "pong"; })) << errors();
    // Without a protocol error, which ends the program at once, and without
    // its threads holding the end.
    probe.closeInput();
    EXPECT_EQ(probe.waitForExit(), std::optional<int>(0)) << requests.right(3000).toStdString();
}
