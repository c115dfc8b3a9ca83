// The real app in a Wayland session whose compositor offers the layer shell:
// a headless sway with a foot terminal (white) over its first output, moved
// by the compositor's own virtual pointer and seen through grim. The app
// runs on Qt's Wayland platform, its notch a layer surface on the top layer
// of each output: at the exact top centre, opening on hover and closing on
// leave from its own pointer events, showing banners, following outputs
// that come and go, hidden by a full-screen window on its output alone. The
// settings window is an ordinary window of the compositor's.

#include "HeadlessSway.h"
#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

#include <functional>
#include <memory>

namespace {

// No top panel: the simulated notch, 190 × 32.
const QSize closedNotch(190, 32);
const QString firstOutput = QStringLiteral("HEADLESS-1");

class LayerShellE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty())
            GTEST_SKIP() << "no Wayland session can run here: " << missing.join(QStringLiteral(", ")).toStdString()
                         << " missing (scripts/packages.txt lists them)";
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(sway.start()) << sway.log().constData();
        ASSERT_TRUE(pointer.start(sway)) << "the virtual pointer";
        // Away from the notch until the test moves it.
        ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 600)));
        quib.environment().insert(QStringLiteral("DISPLAY"), sway.x11Display());
        quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
        // The app chooses its platform.
        quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    void TearDown() override { app.reset(); }

    void launch()
    {
        app = std::make_unique<RunningQuib>(quib, RunningQuib::ErrorOutput::captured);
        ASSERT_TRUE(app->waitUntilReady(observer)) << app->errorOutput().toStdString();
    }

    // Waits (bounded) for the notch's bounds on `output` to satisfy
    // `accept`; `seen` keeps the bounds seen last.
    bool waitForNotch(const std::function<bool(const QRect &)> &accept, const QString &output = firstOutput)
    {
        return waitUntil(
            [&] {
                seen = NotchDesktop::notchBoundsIn(sway.screenshot(output));
                return accept(seen);
            },
            10000);
    }
    bool isCentred(const QRect &bounds) const { return bounds.top() == 0 && std::abs(bounds.center().x() + 0.5 - sway.size().width() / 2.0) <= 1; }
    // The ears taper to a point along the top edge: their outermost pixels
    // are lighter than the threshold.
    bool isClosed(const QRect &bounds) const
    {
        return isCentred(bounds) && bounds.width() <= closedNotch.width() && bounds.width() >= closedNotch.width() - 10
            && std::abs(bounds.height() - closedNotch.height()) <= 1;
    }
    bool isOpen(const QRect &bounds) const { return isCentred(bounds) && bounds.height() > closedNotch.height() + 60 && bounds.width() > closedNotch.width() + 100; }
    std::string lastSeen() const
    {
        return "last seen " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) + "+" + std::to_string(seen.x()) + "+"
            + std::to_string(seen.y()) + "\n" + (app ? app->errorOutput().toStdString() : std::string());
    }

    // The windows sway manages that belong to the app.
    QList<QJsonObject> appWindows() const
    {
        QList<QJsonObject> found;
        const std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
            if (node[QStringLiteral("app_id")].toString() == QLatin1String("com.brenvask.Quib"))
                found.append(node);
            for (const char *children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue &child : node[QLatin1String(children)].toArray())
                    walk(child.toObject());
            }
        };
        walk(QJsonDocument::fromJson(sway.query(QStringLiteral("get_tree"))).object());
        return found;
    }

    PrivateBus bus;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    HeadlessSway sway;
    VirtualPointer pointer;
    QuibProcess quib;
    std::unique_ptr<RunningQuib> app;
    QRect seen;
};

} // namespace

TEST_F(LayerShellE2eTest, TheNotchRestsAtTheTopCentreOpensOnHoverAndClosesOnLeave)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    EXPECT_TRUE(app->errorOutput().contains(QLatin1String("layer surfaces"))) << "the app runs natively: " << app->errorOutput().toStdString();
    EXPECT_TRUE(appWindows().isEmpty()) << "the notch is no window of the window manager's";

    for (const char *round : {"first hover", "second hover"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 10)));
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();

        // Down through the open panel onto the terminal below it.
        ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 60)));
        ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 500)));
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "closed: " << lastSeen();
    }

    // No menu can pop up from a layer surface: a right click opens none,
    // not even as a window of its own.
    ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 10)));
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();
    ASSERT_TRUE(pointer.rightClick(QPoint(sway.size().width() / 2, 12)));
    ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 500)));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "closed: " << lastSeen();
    EXPECT_TRUE(appWindows().isEmpty()) << "a window of the app's opened";
    EXPECT_TRUE(app->isRunning());
}

TEST_F(LayerShellE2eTest, ABannerFromTheCommandLineShows)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const auto result = quib.run({QStringLiteral("notify"), QStringLiteral("--title"), QStringLiteral("Compilação"), QStringLiteral("--body"),
                                  QStringLiteral("Terminou"), QStringLiteral("--duration"), QStringLiteral("3")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // 380 × 104 for the simulated notch.
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentred(bounds) && std::abs(bounds.height() - 104) <= 1 && bounds.width() > 360; }))
        << "the banner: " << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the banner goes: " << lastSeen();
}

TEST_F(LayerShellE2eTest, TheSettingsWindowOpensAsAnOrdinaryWindow)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    // A second launch opens the settings.
    const auto second = quib.run({});
    ASSERT_TRUE(second.finished);
    ASSERT_EQ(second.exitCode, 0);
    QList<QJsonObject> windows;
    ASSERT_TRUE(waitUntil([&] {
        windows = appWindows();
        return windows.size() == 1 && windows.first()[QStringLiteral("visible")].toBool();
    })) << "no window of the app's in sway's tree";
    EXPECT_EQ(windows.first()[QStringLiteral("shell")].toString(), QLatin1String("xdg_shell"));
    EXPECT_EQ(windows.first()[QStringLiteral("name")].toString(), QLatin1String("Ajustes do Quib"));

    // Quitting ends every object it made without a protocol error, which
    // would end the app at once with a failure.
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().toStdString();
}

TEST_F(LayerShellE2eTest, EveryOutputHasItsNotchAsOutputsComeAndGo)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const QString second = sway.addOutput(QPoint(sway.size().width(), 0));
    ASSERT_FALSE(second.isEmpty()) << "sway added no output";
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, second)) << "on the new output: " << lastSeen();

    ASSERT_TRUE(sway.command({QStringLiteral("output"), second, QStringLiteral("disable")}));
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the first output's: " << lastSeen();
    ASSERT_TRUE(sway.command({QStringLiteral("output"), second, QStringLiteral("enable")}));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, second)) << "back on the output: " << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the first output's: " << lastSeen();
    EXPECT_TRUE(app->isRunning());
}

TEST_F(LayerShellE2eTest, AFullScreenWindowHidesTheNotchOnItsOutputAlone)
{
    launch();
    const QString second = sway.addOutput(QPoint(sway.size().width(), 0));
    ASSERT_FALSE(second.isEmpty()) << "sway added no output";
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, second)) << "on the second output: " << lastSeen();

    // The terminal, white, covers the first output's top edge too.
    ASSERT_TRUE(sway.command({QStringLiteral("[app_id=foot]"), QStringLiteral("fullscreen"), QStringLiteral("enable")}));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return bounds.isEmpty(); })) << "hidden: " << lastSeen();
    EXPECT_TRUE(isClosed(NotchDesktop::notchBoundsIn(sway.screenshot(second)))) << "the other output keeps its notch";

    ASSERT_TRUE(sway.command({QStringLiteral("[app_id=foot]"), QStringLiteral("fullscreen"), QStringLiteral("disable")}));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "back: " << lastSeen();
}
