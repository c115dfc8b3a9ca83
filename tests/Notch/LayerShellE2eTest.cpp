// The real app in a Wayland session whose compositor offers the layer shell:
// a headless sway with a foot terminal (white) over its first output, moved
// by the compositor's own virtual pointer and seen through grim. The app
// runs on Qt's Wayland platform, its notch a layer surface on the top layer
// of each output: at the exact top centre, opening on hover and closing on
// leave from its own pointer events, showing banners, following outputs
// that come and go, hidden by a full-screen window on its output alone (by
// the layer, and by the app itself from the compositor's list of windows).
// Its right-click menu opens at the pointer above the terminal (also for a
// right click as the pointer reaches the notch), with its submenu beside it,
// runs what is chosen and closes on a click outside. The
// settings window is an ordinary window of the compositor's. The app maps
// no OpenGL driver. The programs the app starts get the environment it was
// started with. While a song
// plays, the compact strip's waveform moves in its wing and a long title
// glides in the open panel, drawn through surfaces of the app's own over the
// notch's, and the app ends at once while they run. In every test the app hears each time the toolkit takes away a
// panel's or a menu's surface.

#include "Notch/CompactNotchContent.h"
#include "PanelBuffers.h"
#include "Platform/Linux/Wayland/ShmFrameTransport.h"
#include "Platform/Linux/Wayland/SurfaceEndUntold.h"
#include "ScriptedPlayer.h"
#include "SwayDesktopTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// The frame of the menu whose top-left corner is `corner` in `picture`: the
// toolkit draws a menu with a one-pixel grey border, measured along its top
// and right edges (a submenu's left edge lies under its menu's). Empty when
// none is there.
QRect menuFrameAt(const QImage &picture, const QPoint &corner)
{
    const auto isBorder = [&](int x, int y) { return picture.valid(x, y) && std::abs(qGray(picture.pixel(x, y)) - 149) <= 12; };
    int width = 0;
    while (isBorder(corner.x() + width, corner.y()))
        ++width;
    int height = 0;
    while (width > 0 && isBorder(corner.x() + width - 1, corner.y() + height))
        ++height;
    return width >= 60 && height >= 40 ? QRect(corner, QSize(width, height)) : QRect();
}

// The rows of dark text inside the menu `frame` of `picture`, top to bottom,
// as wide as the menu.
QList<QRect> textRows(const QImage &picture, const QRect &frame)
{
    QList<QRect> rows;
    for (int y = frame.top() + 2; y < frame.bottom() - 1; ++y) {
        bool dark = false;
        for (int x = frame.left() + 2; x < frame.right() - 1 && !dark; ++x)
            dark = qGray(picture.pixel(x, y)) < 100;
        if (dark && (rows.isEmpty() || y > rows.last().bottom() + 2))
            rows.append(QRect(frame.left(), y, frame.width(), 1));
        else if (dark)
            rows.last().setBottom(y);
    }
    return rows;
}

// The frame of a submenu opened from the menu `frame`, from just right of
// the menu's right edge, which covers the submenu's left one; empty when
// none is there.
QRect submenuBeside(const QImage &picture, const QRect &frame)
{
    for (int y = frame.top() - 60; y < frame.bottom() + 60; ++y) {
        if (const QRect found = menuFrameAt(picture, QPoint(frame.right() + 1, y)); !found.isEmpty())
            return found;
    }
    return {};
}

// What the menus' layer surfaces in a log of the app's requests (WAYLAND_DEBUG)
// did at their end: how many went before the wl_surface they were given,
// and how many after it (a role that outlives its surface).
struct RoleEnds {
    int beforeSurface = 0;
    int afterSurface = 0;
};

RoleEnds menuRoleEnds(const QString &log)
{
    // libwayland writes an object as interface@id, from 1.23 on as
    // interface#id.
    const QRegularExpression made(
        QStringLiteral(R"(-> zwlr_layer_shell_v1[@#]\d+\.get_layer_surface\(new id zwlr_layer_surface_v1[@#](\d+), wl_surface[@#](\d+), [^\n]*"quib-menu"\))"));
    RoleEnds ends;
    for (auto match = made.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch role = match.next();
        const auto destroyed = [&](const QString &object) {
            const QRegularExpression destroy(QStringLiteral(R"(-> %1[@#]%2\.destroy\(\))").arg(object, role.captured(object == QLatin1String("wl_surface") ? 2 : 1)));
            const QRegularExpressionMatch found = destroy.match(log, role.capturedEnd());
            return found.hasMatch() ? found.capturedStart() : qsizetype(-1);
        };
        const qsizetype surfaceEnd = destroyed(QStringLiteral("wl_surface"));
        const qsizetype roleEnd = destroyed(QStringLiteral("zwlr_layer_surface_v1"));
        if (surfaceEnd < 0)
            continue;
        if (roleEnd >= 0 && roleEnd < surfaceEnd)
            ++ends.beforeSurface;
        else
            ++ends.afterSurface;
    }
    return ends;
}

class LayerShellE2eTest : public SwayDesktopTest {
protected:
    using SwayDesktopTest::SwayDesktopTest;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SwayDesktopTest::SetUp());
        if (IsSkipped())
            return;
        // The app chooses its platform.
        quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    // Whatever a test did, the app was told each time the toolkit took
    // away a panel's or a menu's surface: without it, what the app holds on
    // that surface outlives it.
    void TearDown() override
    {
        if (app)
            EXPECT_FALSE(app->errorOutput().contains(QLatin1String(surfaceEndUntold))) << "the app logged that " << surfaceEndUntold;
        SwayDesktopTest::TearDown();
    }

    void launch()
    {
        app = std::make_unique<RunningQuib>(quib, RunningQuib::ErrorOutput::captured);
        ASSERT_TRUE(app->waitUntilReady(observer)) << app->errorOutput().toStdString();
    }

    bool isCentredAt(const QRect &bounds, double scale) const { return WaylandDesktop::isCentredAt(bounds, sway.size().width(), scale); }

    // `player` plays a song named `title`; the app starts with its requests
    // to the compositor on its error output and shows the compact strip,
    // wings on both sides of the notch, on an output at `scale`.
    void launchWhilePlaying(ScriptedPlayer &player, const QString &title, double scale = 1)
    {
        ASSERT_TRUE(player.start(QStringLiteral("e2e")));
        ASSERT_TRUE(player.run(
            QStringLiteral(R"x(metadata {"title": "%1", "artist": ["Artista"], "length": 200000000, "trackid": "/t/1"})x").arg(title)));
        ASSERT_TRUE(player.run(QStringLiteral("status Playing")));
        quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentredAt(bounds, scale) && bounds.width() > (closedNotch.width() + 60) * scale; }))
            << "the compact strip: " << lastSeen();
    }

    // The light pixels (white text or bars on the notch's black) of `area`.
    static QList<QPoint> lightPixels(const QImage &picture, const QRect &area)
    {
        QList<QPoint> light;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qGray(picture.pixel(x, y)) > 200)
                    light.append(QPoint(x, y));
            }
        }
        return light;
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

    // The environment each running child of the app's was started with, by
    // its command line (arguments joined by spaces).
    QHash<QString, QByteArrayList> childEnvironments() const
    {
        QHash<QString, QByteArrayList> found;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(app->processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().split(' ')) {
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child.trimmed())));
                QFile environment(QStringLiteral("/proc/%1/environ").arg(QString::fromLatin1(child.trimmed())));
                if (!child.trimmed().isEmpty() && commandLine.open(QIODevice::ReadOnly) && environment.open(QIODevice::ReadOnly))
                    found.insert(QString::fromLocal8Bit(commandLine.readAll().replace('\0', ' ').trimmed()), environment.readAll().split('\0'));
            }
        }
        return found;
    }

    // Whether the app says its panels are the compositor's layer surfaces.
    // Its log is read as it comes, behind the pictures the compositor
    // shows: waits (bounded) for the line.
    bool runsNatively() const
    {
        return waitUntil([&] { return app->errorOutput().contains(QLatin1String("layer surfaces")); });
    }

    // The environment of the media bridge, a child the app starts by
    // itself, once it runs; empty when it did not start in time.
    QByteArrayList bridgeEnvironment() const
    {
        QByteArrayList bridge;
        waitUntil([&] {
            const QHash<QString, QByteArrayList> children = childEnvironments();
            for (auto child = children.cbegin(); child != children.cend(); ++child) {
                if (child.key().startsWith(QLatin1String("/usr/bin/perl")))
                    bridge = child.value();
            }
            return !bridge.isEmpty();
        });
        return bridge;
    }

    static std::optional<std::string> variable(const QByteArrayList &environment, const QByteArray &name)
    {
        for (const QByteArray &entry : environment) {
            if (entry.startsWith(name + '='))
                return entry.mid(name.size() + 1).toStdString();
        }
        return std::nullopt;
    }

    // Right-clicks the hovered notch at `at` and waits (bounded) for the
    // menu there; its frame, empty when it did not show.
    QRect openMenu(const QPoint &at)
    {
        if (!pointer.move(QPoint(at.x(), at.y() - 2)) || !waitForNotch([&](const QRect &bounds) { return isOpen(bounds); }))
            return {};
        return rightClickForMenu(at);
    }
    // Right-clicks the notch at `at`, where the pointer is, and waits
    // (bounded) for the menu there; its frame, empty when it did not show.
    QRect rightClickForMenu(const QPoint &at)
    {
        if (!pointer.rightClick(at))
            return {};
        // The pointer, drawn into the pictures, off the menu's corner; moving
        // closes no menu.
        if (!pointer.move(at + QPoint(-200, 300)))
            return {};
        QRect frame;
        waitUntil([&] { return !(frame = menuFrameAt(sway.screenshot(), at)).isEmpty(); }, 10000);
        return frame;
    }
};

} // namespace

TEST_F(LayerShellE2eTest, TheNotchRestsAtTheTopCentreOpensOnHoverAndClosesOnLeave)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    EXPECT_TRUE(runsNatively()) << "the app runs natively: " << app->errorOutput().toStdString();
    EXPECT_TRUE(appWindows().isEmpty()) << "the notch is no window of the window manager's";
    // Free on XWayland's root, and still the desktop's.
    EXPECT_TRUE(waitUntil([&] { return app->errorOutput().contains(QLatin1String("the volume and brightness keys stay with the desktop")); }))
        << app->errorOutput().toStdString();

    hoverOpensAndLeavingCloses();
}

TEST_F(LayerShellE2eTest, TheRightClickMenuOpensAtThePointerAndAClickOutsideClosesIt)
{
    quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const QPoint onNotch(sway.size().width() / 2, 12);
    for (const char *round : {"first menu", "second menu"}) {
        SCOPED_TRACE(round);
        const QRect menu = openMenu(onNotch);
        ASSERT_FALSE(menu.isEmpty()) << "no menu at the pointer\n" << app->errorOutput().toStdString();
        // Over the white terminal below the notch: above ordinary windows.
        EXPECT_GT(menu.bottom(), closedNotch.height() + 20);
        EXPECT_TRUE(appWindows().isEmpty()) << "the menu is no window of the window manager's";

        // A click on the terminal closes it and reaches nothing else.
        ASSERT_TRUE(pointer.click(QPoint(200, 500)));
        EXPECT_TRUE(waitUntil([&] { return menuFrameAt(sway.screenshot(), onNotch).isEmpty(); }, 10000)) << "the menu stays";
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "closed: " << lastSeen();
    }
    EXPECT_TRUE(appWindows().isEmpty());
    EXPECT_TRUE(app->isRunning());
    // Each closed menu's role and the clear surface's under it went before
    // the toolkit destroyed their surfaces, whichever way the toolkit tells.
    // Two menus and the two surfaces under them.
    RoleEnds ends;
    EXPECT_TRUE(waitUntil([&] {
        ends = menuRoleEnds(app->errorOutput());
        return ends.beforeSurface + ends.afterSurface >= 4;
    })) << ends.beforeSurface << " roles ended";
    EXPECT_EQ(ends.afterSurface, 0);
}

// The app quits with its menu open: the menu's layer surface ends with
// the app's other Wayland objects, before their event queue.
TEST_F(LayerShellE2eTest, QuittingWithTheMenuOpenEndsCleanly)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    ASSERT_FALSE(openMenu(QPoint(sway.size().width() / 2, 12)).isEmpty()) << "no menu at the pointer";
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().right(2000).toStdString();
}

// The compositor hands the app the pointer's arrival on the notch and the
// press that follows at once together.
TEST_F(LayerShellE2eTest, ARightClickAsThePointerReachesTheClosedNotchGivesTheMenu)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const QPoint onNotch(sway.size().width() / 2, 12);
    ASSERT_TRUE(pointer.move(QPoint(onNotch.x(), onNotch.y() - 2)));
    const QRect menu = rightClickForMenu(onNotch);
    EXPECT_FALSE(menu.isEmpty()) << "no menu at the pointer\n" << app->errorOutput().toStdString();
}

TEST_F(LayerShellE2eTest, TheMenusEntriesRunTheTimerSubmenuOpeningBesideIt)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    const QPoint onNotch(sway.size().width() / 2, 12);

    // "Timer", the row above "Sair do Quib", then its first preset, "1 minuto".
    QRect menu = openMenu(onNotch);
    ASSERT_FALSE(menu.isEmpty()) << "no menu at the pointer\n" << app->errorOutput().toStdString();
    const QList<QRect> rows = textRows(sway.screenshot(), menu);
    ASSERT_GE(rows.size(), 3) << "the menu's rows";
    const QPoint onTimer(menu.left() + 40, rows[rows.size() - 2].center().y());
    // The first motion over the menu enters it; the next ones choose.
    for (const int dx : {0, 4, 8})
        ASSERT_TRUE(pointer.move(onTimer + QPoint(dx, 0)));
    QRect submenu;
    ASSERT_TRUE(waitUntil([&] { return !(submenu = submenuBeside(sway.screenshot(), menu)).isEmpty(); }, 10000)) << "no submenu beside the menu";
    const QList<QRect> presets = textRows(sway.screenshot(), submenu);
    ASSERT_FALSE(presets.isEmpty()) << "the submenu's rows";
    const QPoint onPreset(submenu.left() + 40, presets.first().center().y());
    ASSERT_TRUE(pointer.move(onPreset));
    ASSERT_TRUE(pointer.click(onPreset));
    ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 500)));
    // The timer's strip: 72 on each side of the notch, its ends tapering as
    // the closed notch's do.
    const int strip = closedNotch.width() + 2 * 72;
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) {
        return isCentred(bounds) && bounds.width() <= strip && bounds.width() >= strip - 10 && std::abs(bounds.height() - closedNotch.height()) <= 1;
    })) << "the timer's strip: " << lastSeen();
    EXPECT_TRUE(menuFrameAt(sway.screenshot(), onNotch).isEmpty()) << "the menu stays";

    // "Ajustes…", the first row, opens the settings window.
    menu = openMenu(onNotch);
    ASSERT_FALSE(menu.isEmpty()) << "no menu at the pointer the second time";
    const QPoint onSettings(menu.left() + 40, textRows(sway.screenshot(), menu).first().center().y());
    ASSERT_TRUE(pointer.move(onSettings));
    ASSERT_TRUE(pointer.click(onSettings));
    QList<QJsonObject> windows;
    EXPECT_TRUE(waitUntil([&] {
        windows = appWindows();
        return windows.size() == 1 && windows.first()[QStringLiteral("name")].toString() == QLatin1String("Ajustes do Quib");
    })) << "no settings window";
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
    ASSERT_TRUE(second.finished) << second.err.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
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

// Quib draws no OpenGL: neither its panels nor its settings window bring
// the toolkit's EGL buffer integration in, with Mesa's software driver and
// LLVM, nor a warning of the toolkit's about it (which fails the test when
// the app ends).
TEST_F(LayerShellE2eTest, TheAppLoadsNoGraphicsDriver)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    ASSERT_TRUE(runsNatively()) << "the app runs natively: " << app->errorOutput().toStdString();
    hoverOpensAndLeavingCloses();
    const auto second = quib.run({});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> windows = appWindows();
        return windows.size() == 1 && windows.first()[QStringLiteral("visible")].toBool();
    })) << "the settings window did not show";

    QFile maps(QStringLiteral("/proc/%1/maps").arg(app->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"libLLVM", "swrast", "libEGL_mesa", "libgallium"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is mapped";
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().toStdString();
}

namespace {

// The session's outputs are windows of another sway: closing one takes the
// output away for real, as unplugging a display does.
class LayerShellOnRemovableOutputs : public LayerShellE2eTest {
protected:
    LayerShellOnRemovableOutputs()
        : LayerShellE2eTest(HeadlessSway::Backend::Nested)
    {
    }

    // The panels' layer surfaces the app holds now, as its requests to the
    // compositor (WAYLAND_DEBUG) tell: made and not destroyed since.
    int livePanelSurfaces()
    {
        static const QRegularExpression request(QStringLiteral(R"(-> (?:zwlr_layer_shell_v1[@#]\d+\.get_layer_surface\(new id zwlr_layer_surface_v1[@#](\d+),.*"quib"\)|zwlr_layer_surface_v1[@#](\d+)\.destroy\(\)))"));
        QSet<QString> live;
        for (auto match = request.globalMatch(app->errorOutput()); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (found.hasCaptured(1))
                live.insert(found.captured(1));
            else
                live.remove(found.captured(2));
        }
        return int(live.size());
    }
    // Waits (bounded) until the app holds one panel for each of `outputs`
    // outputs.
    bool holdsPanels(int outputs)
    {
        return waitUntil([&] { return livePanelSurfaces() == outputs; });
    }
};

} // namespace

TEST_F(LayerShellOnRemovableOutputs, EveryOutputHasItsNotchAsOutputsComeAndGo)
{
    quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    EXPECT_TRUE(holdsPanels(1)) << livePanelSurfaces() << " panels";
    const QPoint besideTheFirst(sway.size().width(), 0);
    const QString second = sway.addOutput(besideTheFirst);
    ASSERT_FALSE(second.isEmpty()) << "sway added no output\n" << sway.log().constData();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, second)) << "on the new output: " << lastSeen();
    EXPECT_TRUE(holdsPanels(2)) << livePanelSurfaces() << " panels";

    // The output goes: so does its panel, and the first output keeps its
    // own.
    ASSERT_TRUE(sway.removeOutput(second)) << sway.log().constData();
    EXPECT_TRUE(holdsPanels(1)) << livePanelSurfaces() << " panels for one output";
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the first output's: " << lastSeen();
    // An output in the same place gets a notch of its own.
    const QString third = sway.addOutput(besideTheFirst);
    ASSERT_FALSE(third.isEmpty()) << "sway added no output\n" << sway.log().constData();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, third)) << "on the output added again: " << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the first output's: " << lastSeen();
    EXPECT_TRUE(holdsPanels(2)) << livePanelSurfaces() << " panels";

    // Nothing of the output that went is left whose end would be a protocol
    // error.
    ASSERT_TRUE(app->isRunning());
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().toStdString();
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
    // Beyond the covering: the compositor's list of windows tells the app,
    // which closes that notch and lets every click through it, as on X11.
    const QString hides = QStringLiteral("a full-screen window on the screen \"%1\"; its notch hides").arg(sway.firstOutput());
    const QString shows = QStringLiteral("no full-screen window on the screen \"%1\"; its notch shows").arg(sway.firstOutput());
    EXPECT_TRUE(app->waitForLog(hides)) << lastSeen();

    // A banner meanwhile shows on the other output, whose notch is not held
    // closed.
    const auto banner = quib.run({QStringLiteral("notify"), QStringLiteral("--title"), QStringLiteral("Compilação"), QStringLiteral("--body"),
                                  QStringLiteral("Terminou"), QStringLiteral("--duration"), QStringLiteral("3")});
    ASSERT_EQ(banner.exitCode, 0) << banner.err.toStdString();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentred(bounds) && std::abs(bounds.height() - 104) <= 1; }, second))
        << "the banner on the other output: " << lastSeen();
    EXPECT_FALSE(app->errorOutput().contains(QStringLiteral("\"%1\"; its notch hides").arg(second))) << "the other output's notch was held closed";

    // An empty workspace on the same output: the full-screen terminal stays
    // on that output in the compositor's list, hidden, and holds nothing.
    ASSERT_TRUE(sway.command({QStringLiteral("workspace"), QStringLiteral("empty")}));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "on the empty workspace: " << lastSeen();
    EXPECT_TRUE(app->waitForLog(shows)) << lastSeen();
    ASSERT_TRUE(sway.command({QStringLiteral("workspace"), QStringLiteral("1")}));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return bounds.isEmpty(); })) << "hidden again: " << lastSeen();
    EXPECT_TRUE(waitUntil([&] { return app->errorOutput().count(hides) == 2; })) << lastSeen();

    ASSERT_TRUE(sway.command({QStringLiteral("[app_id=foot]"), QStringLiteral("fullscreen"), QStringLiteral("disable")}));
    EXPECT_TRUE(waitUntil([&] { return app->errorOutput().count(shows) == 2; })) << lastSeen();
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "back: " << lastSeen();
}

TEST_F(LayerShellE2eTest, ProgramsTheAppStartsGetTheUsersEnvironment)
{
    quib.environment().insert(QStringLiteral("QUIB_TEST_USER_VARIABLE"), QStringLiteral("da sessão"));
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    ASSERT_TRUE(runsNatively()) << "the app runs natively: " << app->errorOutput().toStdString();

    const QByteArrayList bridge = bridgeEnvironment();
    ASSERT_FALSE(bridge.isEmpty()) << "no media bridge among the app's children";
    EXPECT_EQ(variable(bridge, "QT_QPA_PLATFORM"), std::nullopt) << "the app's own platform choice";
    EXPECT_EQ(variable(bridge, "QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"), std::nullopt) << "how the app's panels get their surfaces";
    EXPECT_EQ(variable(bridge, "QT_WAYLAND_DISABLE_WINDOWDECORATION"), std::nullopt) << "how the app keeps the toolkit's EGL out";
    EXPECT_EQ(variable(bridge, "QUIB_TEST_USER_VARIABLE"), std::optional<std::string>("da sessão"));
    EXPECT_EQ(variable(bridge, "WAYLAND_DISPLAY"), std::optional(sway.waylandDisplay().toStdString()));
}

// A platform preset that names Wayland first, common in sway set-ups, runs
// the app natively, as its own choice would: the notch is a layer surface
// at the top centre that opens on hover. The programs it starts get the
// preset as the user set it.
class LayerShellPresetE2eTest : public LayerShellE2eTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(LayerShellPresetE2eTest, APresetNamingWaylandRunsTheNotchNatively)
{
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(GetParam()));
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    EXPECT_TRUE(runsNatively()) << "the app runs natively: " << app->errorOutput().toStdString();
    hoverOpensAndLeavingCloses();

    const QByteArrayList bridge = bridgeEnvironment();
    ASSERT_FALSE(bridge.isEmpty()) << "no media bridge among the app's children";
    EXPECT_EQ(variable(bridge, "QT_QPA_PLATFORM"), std::optional<std::string>(GetParam()));
    EXPECT_EQ(variable(bridge, "QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Presets, LayerShellPresetE2eTest, ::testing::Values("wayland", "wayland;xcb"));

TEST_F(LayerShellE2eTest, ASongsWaveformMovesInTheWingThroughASurfaceOfItsOwn)
{
    ScriptedPlayer player;
    ASSERT_NO_FATAL_FAILURE(launchWhilePlaying(player, QStringLiteral("Canção")));
    const QRect wing(QPoint(sway.size().width() / 2 + closedNotch.width() / 2 + 4, 4), QPoint(seen.right() - 6, closedNotch.height() - 5));
    const auto lightBounds = [&](const QImage &picture) {
        QRect bounds;
        for (const QPoint &pixel : lightPixels(picture, wing))
            bounds |= QRect(pixel, QSize(1, 1));
        return bounds;
    };
    // Once the strip stands still, the waveform's frames go into a surface
    // of the app's own, a subsurface of the notch's, committed frame after
    // frame.
    const QRegularExpression made(QStringLiteral(R"(-> wl_subcompositor[@#]\d+\.get_subsurface\(new id wl_subsurface[@#]\d+, (wl_surface[@#]\d+), wl_surface[@#]\d+\))"));
    QString overlay;
    ASSERT_TRUE(waitUntil([&] { return !(overlay = made.match(app->errorOutput()).captured(1)).isEmpty(); }, 10000)) << "no subsurface made";
    const auto frames = [&] { return app->errorOutput().count(QStringLiteral("-> %1.commit()").arg(overlay)); };

    // The bars, white on the strip's black (the tint of a song without
    // artwork), stand in the waveform's box, centred in the strip's height,
    // once. They bounce: the wing's pictures differ from moment to moment,
    // and still do seconds of frames later, when nothing but the surface of
    // the app's own has drawn them for long.
    const QSizeF box = CompactNotchContent::waveformSize;
    for (const int framesSince : {0, 150}) {
        SCOPED_TRACE(framesSince);
        const qsizetype from = frames();
        ASSERT_TRUE(waitUntil([&] { return frames() - from >= framesSince; }, 10000)) << frames() - from << " frames";
        QRect bars;
        ASSERT_TRUE(waitUntil([&] { return (bars = lightBounds(sway.screenshot())).width() >= box.width() - 2; }, 10000)) << "bars " << bars.width();
        EXPECT_LE(bars.width(), box.width() + 1);
        EXPECT_GE(bars.top(), int(closedNotch.height() - box.height()) / 2);
        EXPECT_LE(bars.bottom(), int(closedNotch.height() + box.height()) / 2);
        const QImage first = sway.screenshot().copy(wing);
        EXPECT_TRUE(waitUntil([&] { return sway.screenshot().copy(wing) != first; }, 3000)) << "the bars stand still";
    }
    // The surface's thread, showing frames, holds nothing up as the app
    // ends: it ends at once, with nothing left running.
    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(RunningQuib::promptEnd), std::optional<int>(0)) << app->errorOutput().right(2000).toStdString();
    EXPECT_FALSE(app->errorOutput().contains(QLatin1String("still runs as the app ends")));
}

TEST_F(LayerShellE2eTest, ALongTitleGlidesInTheOpenPanelThroughASurfaceOfItsOwn)
{
    ScriptedPlayer player;
    ASSERT_NO_FATAL_FAILURE(launchWhilePlaying(player, QStringLiteral("Uma canção com um título longo demais para caber no painel")));
    const qsizetype subsurfacesBefore = app->errorOutput().count(QLatin1String(".get_subsurface("));
    ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 10)));
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); })) << "open: " << lastSeen();
    // The title's row, above the artist's and the waveform's: light text
    // that moves from moment to moment while it glides.
    const QRect title(seen.left() + 80, seen.top() + 52, 140, 22);
    const auto hasText = [&](const QImage &picture) { return lightPixels(picture, title).size() > 40; };
    ASSERT_TRUE(waitUntil([&] { return hasText(sway.screenshot()); }, 10000)) << "no title";
    // Once the panel stands still, the glide goes into a surface of the
    // app's own, as the waveform beside it does.
    ASSERT_TRUE(waitUntil([&] { return app->errorOutput().count(QLatin1String(".get_subsurface(")) >= subsurfacesBefore + 2; }, 10000))
        << "no surface of the title's";
    const QImage first = sway.screenshot().copy(title);
    EXPECT_TRUE(waitUntil([&] { return sway.screenshot().copy(title) != first; }, 5000)) << "the title stands still";
    EXPECT_TRUE(hasText(sway.screenshot()));
}

// A title of a million characters never reaches the main thread's layout:
// it answers within a second while the strip shows the song, while the
// panel opens and while it stays open.
TEST_F(LayerShellE2eTest, AMillionCharacterTitleLeavesTheMainThreadAnsweringWithThePanelOpen)
{
    ScriptedPlayer player;
    ASSERT_NO_FATAL_FAILURE(launchWhilePlaying(player, QString(1000000, u'x')));
    EXPECT_TRUE(RunningQuib::mainThreadAnswers(observer, 1000)) << "with the strip";
    ASSERT_TRUE(pointer.move(QPoint(sway.size().width() / 2, 10)));
    bool answered = true;
    EXPECT_TRUE(waitUntil([&] {
        answered = answered && RunningQuib::mainThreadAnswers(observer, 1000);
        return !answered || isOpen(seen = NotchDesktop::notchBoundsIn(sway.screenshot()));
    }) && answered) << (answered ? "the panel did not open: " + lastSeen() : std::string("the main thread stopped answering"));
    for (int call = 0; call < 5; ++call)
        EXPECT_TRUE(RunningQuib::mainThreadAnswers(observer, 1000)) << "call " << call << " with the panel open";
}

namespace {

// What a log of the app's requests and events (WAYLAND_DEBUG) tells of the
// frames of its surface `surface` (its number): each frame a buffer made of
// a slot of a shared-memory pool, attached and committed; the frame
// callbacks asked for on its commits, and their answers. A slot is written
// just before its buffer is made; it may be written again once the
// compositor has called back for a commit at or after the one that last
// showed it, or once the surface has shown nothing since.
struct SurfaceFrames {
    int commits = 0;
    int callbacksAsked = 0;
    int callbacksAnswered = 0;
    int slotsWrittenAgain = 0;
    // Each slot written while the compositor could still read it.
    QStringList early;
};

SurfaceFrames surfaceFrames(const QString &log, const QString &surface)
{
    const QRegularExpression step(QStringLiteral(R"(-> wl_shm[@#]\d+\.create_pool\(new id wl_shm_pool[@#](\d+),)"
                                                 R"(|-> wl_shm_pool[@#](\d+)\.create_buffer\(new id wl_buffer[@#](\d+), (\d+),)"
                                                 R"(|-> wl_surface[@#]%1\.attach\((?:wl_buffer[@#](\d+)|(nil)),)"
                                                 R"(|-> wl_surface[@#]%1\.frame\(new id wl_callback[@#](\d+)\))"
                                                 R"(|-> wl_surface[@#]%1\.(commit)\(\))"
                                                 R"(|wl_callback[@#](\d+)\.done\()")
                                      .arg(surface));
    SurfaceFrames frames;
    // A buffer's slot: its pool and offset.
    QHash<QString, QString> slotOfBuffer;
    // The commit that last showed each slot, and the latest commit the
    // compositor has called back for.
    QHash<QString, int> lastShown;
    int calledBackThrough = 0;
    QHash<QString, int> callbacks;
    std::optional<QString> attached;
    bool clearing = false;
    for (auto match = step.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.hasCaptured(1)) {
            // A new pool of the same number: its slots are new.
            const QString pool = found.captured(1) + QLatin1Char(':');
            lastShown.removeIf([&](const auto &entry) { return entry.key().startsWith(pool); });
        } else if (found.hasCaptured(2)) {
            slotOfBuffer.insert(found.captured(3), found.captured(2) + QLatin1Char(':') + found.captured(4));
        } else if (found.hasCaptured(5)) {
            const QString slot = slotOfBuffer.value(found.captured(5));
            if (lastShown.contains(slot)) {
                ++frames.slotsWrittenAgain;
                if (lastShown.value(slot) > calledBackThrough) {
                    frames.early.append(QStringLiteral("slot %1 after commit %2, last shown by commit %3, called back through %4")
                                            .arg(slot)
                                            .arg(frames.commits)
                                            .arg(lastShown.value(slot))
                                            .arg(calledBackThrough));
                }
            }
            attached = slot;
        } else if (found.hasCaptured(6)) {
            clearing = true;
        } else if (found.hasCaptured(7)) {
            callbacks.insert(found.captured(7), frames.commits + 1);
            ++frames.callbacksAsked;
        } else if (found.hasCaptured(8)) {
            ++frames.commits;
            if (attached)
                lastShown.insert(*attached, frames.commits);
            if (clearing)
                calledBackThrough = frames.commits;
            attached.reset();
            clearing = false;
        } else if (found.hasCaptured(9) && callbacks.contains(found.captured(9))) {
            calledBackThrough = std::max(calledBackThrough, callbacks.take(found.captured(9)));
            ++frames.callbacksAnswered;
        }
    }
    return frames;
}

} // namespace

// The waveform's surface takes its frames at the compositor's pace: a slot of
// its ring of shared memory is written again only after the compositor has
// called back for a frame that showed it or came later, the frames keep
// flowing turn after turn of the ring, and a callback is asked for only once
// a group of the ring's slots.
TEST_F(LayerShellE2eTest, TheWaveformsSurfaceWritesASlotAgainOnlyAfterTheCompositorCalledBack)
{
    ScriptedPlayer player;
    ASSERT_NO_FATAL_FAILURE(launchWhilePlaying(player, QStringLiteral("Canção")));
    const QRegularExpression made(QStringLiteral(R"(-> wl_subcompositor[@#]\d+\.get_subsurface\(new id wl_subsurface[@#]\d+, (wl_surface[@#](\d+)), wl_surface[@#]\d+\))"));
    QRegularExpressionMatch overlay;
    ASSERT_TRUE(waitUntil([&] { return (overlay = made.match(app->errorOutput())).hasMatch(); }, 10000)) << "no subsurface made";
    const auto commits = [&] { return app->errorOutput().count(QStringLiteral("-> %1.commit()").arg(overlay.captured(1))); };

    // Many turns of the ring, and more frames after them.
    constexpr int turns = 8;
    constexpr int slots = ShmFrameTransport::ringSlots;
    ASSERT_TRUE(waitUntil([&] { return commits() >= turns * slots; }, 30000)) << commits() << " frames";
    const qsizetype before = commits();
    ASSERT_TRUE(waitUntil([&] { return commits() >= before + 60; }, 10000)) << commits() - before << " frames more";
    const SurfaceFrames frames = surfaceFrames(app->errorOutput(), overlay.captured(2));
    EXPECT_GE(frames.commits, turns * slots + 60);
    EXPECT_TRUE(frames.early.isEmpty()) << frames.early.size() << " slots written early, the first: " << frames.early.value(0).toStdString();
    EXPECT_GE(frames.slotsWrittenAgain, (turns - 1) * slots);
    // One callback a group of the ring's slots, and no more.
    EXPECT_GE(frames.callbacksAnswered, (turns - 1) * ShmFrameTransport::callbackGroups);
    EXPECT_LE(frames.callbacksAsked, frames.commits / ShmFrameTransport::framesPerCallback + 1);
}

namespace {

// A laptop's display, 1920 × 1200 pixels, at the scales a compositor may
// give it: whole ones, and fractions, which the app draws at exactly where
// the compositor offers them (wp_fractional_scale_manager_v1) and at the
// whole scale above where it does not (the compositor then shrinks the
// picture). Positions and sizes in the pictures are the output's pixels.
class LayerShellAtScalesE2eTest : public LayerShellE2eTest {
protected:
    LayerShellAtScalesE2eTest()
        : LayerShellE2eTest(HeadlessSway::Backend::Headless, QSize(1920, 1200))
    {
    }

    bool setScale(double scale) { return sway.command({QStringLiteral("output"), sway.firstOutput(), QStringLiteral("scale"), QString::number(scale)}); }
    bool isClosedAt(const QRect &bounds, double scale) const { return WaylandDesktop::isClosedAt(bounds, sway.size().width(), scale); }
};

} // namespace

// The output starts at 1.5 and goes through 1, 2, 1.5 and 1.25 while the
// app runs: at each the notch rests closed at the top centre at that
// scale, the panel is drawn at it (its buffer no larger or smaller than
// the picture on the output), and the app lives on, to quit cleanly.
TEST_F(LayerShellAtScalesE2eTest, TheNotchIsDrawnAtEachScaleItsOutputTakes)
{
    ASSERT_TRUE(setScale(1.5));
    quib.environment().insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    launch();
    bool first = true;
    for (const double scale : {1.5, 1.0, 2.0, 1.5, 1.25}) {
        SCOPED_TRACE(scale);
        if (!std::exchange(first, false)) {
            ASSERT_TRUE(setScale(scale));
        }
        EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosedAt(bounds, scale); })) << lastSeen();
        EXPECT_TRUE(waitUntil([&] { return PanelBuffers::isDrawnAt(app->errorOutput(), scale); })) << [&] {
            const PanelBuffers::Panel panel = PanelBuffers::lastPanel(app->errorOutput());
            return "a panel of " + std::to_string(panel.points.width()) + "x" + std::to_string(panel.points.height()) + " points in a buffer of "
                + std::to_string(panel.pixels.width()) + "x" + std::to_string(panel.pixels.height()) + " pixels";
        }();
        ASSERT_TRUE(app->isRunning()) << app->errorOutput().right(2000).toStdString();
    }
    // Hover opens the notch at a fractional scale too, and its menu, with
    // the clear surface under it, shows there and closes on a click
    // outside; leaving closes the notch.
    const QPoint onNotch(sway.size().width() / 2, 15);
    ASSERT_TRUE(pointer.move(onNotch));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentredAt(bounds, 1.25) && bounds.height() > 100 * 1.25; })) << "open: " << lastSeen();
    const QImage beforeMenu = sway.screenshot();
    ASSERT_TRUE(pointer.rightClick(onNotch));
    // Moving closes no menu; the pointer, drawn into the pictures, off it.
    const QPoint outside(200, 900);
    ASSERT_TRUE(pointer.move(outside));
    const QRect belowNotch(onNotch + QPoint(0, int(60 * 1.25)), QSize(int(100 * 1.25), int(60 * 1.25)));
    EXPECT_TRUE(waitUntil([&] { return sway.screenshot().copy(belowNotch) != beforeMenu.copy(belowNotch); }, 10000)) << "no menu at the pointer";
    // The click goes to the clear surface under the menu once the compositor
    // shows it: it tells the surface which output it entered.
    const QRegularExpression underMenu(QStringLiteral(R"(-> zwlr_layer_shell_v1[@#]\d+\.get_layer_surface\(new id zwlr_layer_surface_v1[@#]\d+, wl_surface[@#](\d+), [^\n]*, 2, "quib-menu"\))"));
    EXPECT_TRUE(waitUntil([&] {
        const QRegularExpressionMatch made = underMenu.match(app->errorOutput());
        const QRegularExpression shown(QStringLiteral(R"(\] (?:\{[^}]*\} )?wl_surface[@#]%1\.enter\()").arg(made.captured(1)));
        return made.hasMatch() && shown.match(app->errorOutput(), made.capturedEnd()).hasMatch();
    })) << "the surface under the menu does not show";
    // Elsewhere than where the pointer rests: the compositor finds what is
    // under the pointer as it moves.
    ASSERT_TRUE(pointer.click(outside + QPoint(40, -40)));
    RoleEnds ends;
    EXPECT_TRUE(waitUntil([&] {
        ends = menuRoleEnds(app->errorOutput());
        return ends.beforeSurface + ends.afterSurface >= 2;
    })) << "the menu and the surface under it stay";
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosedAt(bounds, 1.25); })) << "closed: " << lastSeen();

    ASSERT_EQ(::kill(pid_t(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(), std::optional<int>(0)) << app->errorOutput().right(2000).toStdString();
}

class LayerShellWaveformAtScaleE2eTest : public LayerShellAtScalesE2eTest, public ::testing::WithParamInterface<double> {};

// At a fractional scale the waveform's frames still go through a surface of
// the app's own, shown through its viewport at its size in points: the bars
// stand in their box at the output's scale, no larger or smaller and in
// their place, and keep moving.
TEST_P(LayerShellWaveformAtScaleE2eTest, TheWaveformMovesInTheWingThroughASurfaceOfItsOwn)
{
    const double scale = GetParam();
    ASSERT_TRUE(setScale(scale));
    ScriptedPlayer player;
    ASSERT_NO_FATAL_FAILURE(launchWhilePlaying(player, QStringLiteral("Canção"), scale));
    // The strip at rest: its spring may overshoot.
    QRect strip;
    ASSERT_TRUE(waitUntil([&] {
        const QRect before = std::exchange(strip, NotchDesktop::notchBoundsIn(sway.screenshot()));
        return strip == before && strip.width() > (closedNotch.width() + 60) * scale;
    })) << "the strip does not rest";
    const QRegularExpression made(QStringLiteral(R"(-> wl_subcompositor[@#]\d+\.get_subsurface\(new id wl_subsurface[@#]\d+, wl_surface[@#](\d+), wl_surface[@#]\d+\))"));
    QString overlay;
    ASSERT_TRUE(waitUntil([&] { return !(overlay = made.match(app->errorOutput()).captured(1)).isEmpty(); }, 10000)) << "no subsurface made";
    const QRegularExpression viewport(QStringLiteral(R"(-> wp_viewporter[@#]\d+\.get_viewport\(new id wp_viewport[@#](\d+), wl_surface[@#]%1\))").arg(overlay));
    const QString overlayViewport = viewport.match(app->errorOutput()).captured(1);
    ASSERT_FALSE(overlayViewport.isEmpty()) << "the overlay's surface has no viewport";
    EXPECT_TRUE(waitUntil([&] { return app->errorOutput().contains(QStringLiteral("-> wp_viewport#%1.set_destination(").arg(overlayViewport))
                                    || app->errorOutput().contains(QStringLiteral("-> wp_viewport@%1.set_destination(").arg(overlayViewport)); }))
        << "the overlay's frames are not shown at their size in points";

    // Clear of the strip's rounded corner, whose outside is the desktop's
    // white.
    const QRect wing(QPoint(int(sway.size().width() / 2 + (closedNotch.width() / 2 + 4) * scale), int(4 * scale)),
                     QPoint(strip.right() - int(10 * scale), int((closedNotch.height() - 7) * scale)));
    const auto lightBounds = [&](const QImage &picture) {
        QRect bounds;
        for (const QPoint &pixel : lightPixels(picture, wing))
            bounds |= QRect(pixel, QSize(1, 1));
        return bounds;
    };
    const QSizeF box = CompactNotchContent::waveformSize * scale;
    const qsizetype from = app->errorOutput().count(QStringLiteral("%1.commit()").arg(overlay));
    ASSERT_TRUE(waitUntil([&] { return app->errorOutput().count(QStringLiteral("%1.commit()").arg(overlay)) - from >= 60; }, 10000))
        << "the overlay's surface shows no frames";
    QRect bars;
    ASSERT_TRUE(waitUntil([&] { return (bars = lightBounds(sway.screenshot())).width() >= box.width() - 3; }, 10000)) << "bars " << bars.width();
    EXPECT_LE(bars.width(), box.width() + 2);
    EXPECT_GE(bars.top(), int((closedNotch.height() * scale - box.height()) / 2) - 1);
    EXPECT_LE(bars.bottom(), int((closedNotch.height() * scale + box.height()) / 2) + 1);
    const QImage before = sway.screenshot().copy(wing);
    EXPECT_TRUE(waitUntil([&] { return sway.screenshot().copy(wing) != before; }, 3000)) << "the bars stand still";
}

INSTANTIATE_TEST_SUITE_P(FractionalScales, LayerShellWaveformAtScaleE2eTest, ::testing::Values(1.25, 1.5));
