#include "DesktopAppTest.h"
#include "Fifo.h"
#include "GnomeShowBanners.h"
#include "NotificationFixtures.h"
#include "SoundApps.h"
#include "Wait.h"
#include "XfceNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <memory>
#include <ostream>

namespace {

const QString mail = QStringLiteral("org.example.Mail");
const QString chat = QStringLiteral("org.example.Chat");
const QColor mailIcon(230, 20, 200);
const QColor hostileAppIcon(20, 120, 230);
const QSize closedNotch(190, 32);
const QSize bannerNotch(380, 104);

// The real app with a stand-in notification server (python3-dbusmock's
// template) on its session bus, its data and two applications' desktop
// entries in a folder of the test's own; the desktop's settings in a key
// file of the app's configuration folder, which the `gsettings` tool changes.
class AppNotificationE2eTest : public DesktopAppTest {
protected:
    AppNotificationE2eTest() { appErrors = RunningQuib::ErrorOutput::captured; }

    void beforeLaunch() override
    {
        apps.addApplication(mail, QStringLiteral("Correio"), mailIcon);
        apps.addApplication(chat, QStringLiteral("Conversa"), QColor(20, 160, 40));
        ASSERT_NO_FATAL_FAILURE(startNotificationServer());
        quib.environment().insert(QStringLiteral("XDG_DATA_HOME"), apps.dataHome());
        quib.environment().insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        // Banners go after four seconds: long enough that a loaded machine's
        // screenshots see the settled banner of the one notification sent,
        // short enough that a check that nothing shows starts soon after.
        ASSERT_NO_FATAL_FAILURE(
            writeSettings(QStringLiteral("{\"notificationDuration\": %1, \"focusDuration\": 1, \"mutedNotificationApps\": [\"%2\"], \"debugHooks\": %3}")
                              .arg(bannerSeconds())
                              .arg(chat)
                              .arg(withDebugHooks ? QStringLiteral("true") : QStringLiteral("false"))));
    }
    void TearDown() override
    {
        DesktopAppTest::TearDown();
        endProcess(server, 5000);
    }

    // A stand-in for the desktop's notification server.
    virtual void startNotificationServer()
    {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system's Python, where the Debian package python3-dbusmock lives.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        ASSERT_TRUE(waitUntil([&] { return observer.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); }));
    }

    void writeSettings(const QString &json)
    {
        quib.writeDefaults(json.toUtf8());
    }

    // A notification of application `app`, with `options` of notify-send
    // (hints) before its texts.
    void send(const QString &app, const QStringList &options = {})
    {
        QProcess notifySend;
        notifySend.start(QStringLiteral("notify-send"), QStringList{QStringLiteral("-a"), app} + options + QStringList{QStringLiteral("Título"), QStringLiteral("Texto")});
        ASSERT_TRUE(notifySend.waitForFinished(10000));
    }

    // The monitor shows only what arrives after it has opened the database
    // and the journal writes only what it saw on the bus: once both have
    // said so, one notification shows.
    bool isReady()
    {
        return desktopClient.waitForNotch(closedNotch) && app->waitForLog(QStringLiteral("Quib: the notification journal follows the session bus"))
            && app->waitForLog(QStringLiteral("Quib: reading other applications' notifications from "));
    }
    bool showsBannerOnceReady(const QString &application)
    {
        if (!isReady())
            return false;
        send(application);
        return desktopClient.waitForNotch(bannerNotch);
    }

    // Sends a notification of `app` once the notch is closed again, and
    // whether the notch stayed closed over two polls of the monitor and more.
    bool staysClosedAfter(const QString &app)
    {
        if (!desktopClient.waitForNotch(closedNotch, 15000))
            return false;
        send(app);
        return !waitUntil([&] { return isOpen(); }, 6000);
    }
    bool isOpen() const { return desktopClient.notchBounds().height() > closedNotch.height() + 1; }

    // How many pixels of the notch's area on screen have about `colour`.
    int pixelsOf(const QColor &colour) { return pixelsOf(colour, desktopClient.notchBounds()); }
    // The same within `area` of the screen.
    int pixelsOf(const QColor &colour, const QRect &area)
    {
        const QImage image = desktopClient.screenshot();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                if (std::abs(seen.red() - colour.red()) <= 16 && std::abs(seen.green() - colour.green()) <= 16
                    && std::abs(seen.blue() - colour.blue()) <= 16)
                    ++count;
            }
        }
        return count;
    }

    virtual int bannerSeconds() const { return 4; }

    SoundApps apps;
    QProcess server;
    // The diagnostic channel, through which a test opens a settings page.
    bool withDebugHooks = false;
};

// The icon is loaded off the main thread and faded in: on a busy machine
// that can take longer than a one-second banner.
class AppNotificationIconE2eTest : public AppNotificationE2eTest {
protected:
    int bannerSeconds() const override { return 6; }
};

// On Xfce: the real xfce4-notifyd shows its popups on the app's display
// and the real xfconf service holds Xfce's settings, which `xfconf-query`
// changes as Xfce's notification settings do; the app is told it runs on
// Xfce. The popups go to the bottom right, away from the notch the
// screenshots find.
class XfceNotificationE2eTest : public AppNotificationE2eTest {
protected:
    void SetUp() override
    {
        if (const QString missing = XfceNotifications::missingPackages(); !missing.isEmpty())
            GTEST_SKIP() << "Xfce's notification server is not installed (Debian packages: " << missing.toStdString() << ")";
        AppNotificationE2eTest::SetUp();
    }
    void startNotificationServer() override
    {
        quib.environment().insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
        ASSERT_TRUE(xfce.set(QStringLiteral("/notify-location"), QStringLiteral("uint"), QStringLiteral("3")));
        ASSERT_TRUE(xfce.startServer(display.name()));
    }

    QStringList popups() const { return XfceNotifications::popupsOn(display.name()); }
    // Whether xfce4-notifyd maps a popup that is not one of `known` within
    // `milliseconds`.
    bool showsPopupBeside(const QStringList &known, int milliseconds)
    {
        return waitUntil(
            [&] {
                const QStringList now = popups();
                return std::any_of(now.begin(), now.end(), [&](const QString &window) { return !known.contains(window); });
            },
            milliseconds);
    }

    XfceNotifications xfce{bus.connect(QStringLiteral("xfce"))};
};

// What another program can put where a notification names a desktop
// entry: a FIFO, whose opening waits for a writer, or a 2 GB sparse file;
// named by the notification's desktop-entry hint (in the user's folder of
// entries), or by an application name that climbs from the folders of
// entries to a folder of its own, as one of another user in /tmp would be;
// the same names given to `quib notify --app`.
struct HostileEntry {
    enum class Kind { fifo, sparseFile };
    enum class Route { desktopEntryHint, climbingApplicationName, quibNotifyApp, quibNotifyClimbingApp };
    const char *name;
    Kind kind;
    Route route;
};

void PrintTo(const HostileEntry &entry, std::ostream *out)
{
    *out << entry.name;
}

class AppNotificationHostileEntryE2eTest : public AppNotificationE2eTest, public ::testing::WithParamInterface<HostileEntry> {
protected:
    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(AppNotificationE2eTest::beforeLaunch());
        const QString id = QStringLiteral("quibhostile");
        QString file;
        switch (GetParam().route) {
        case HostileEntry::Route::desktopEntryHint:
            file = apps.dataHome() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
            hostileApp = QStringLiteral("Hostil");
            hostileOptions = {QStringLiteral("-h"), QStringLiteral("string:desktop-entry:") + id};
            break;
        case HostileEntry::Route::quibNotifyApp:
            file = apps.dataHome() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
            hostileApp = id;
            break;
        case HostileEntry::Route::climbingApplicationName:
        case HostileEntry::Route::quibNotifyClimbingApp:
            file = outsider.filePath(id + QStringLiteral(".desktop"));
            // Enough to reach "/" from any folder of entries.
            hostileApp = QStringLiteral("../").repeated(16) + outsider.filePath(id).mid(1);
            break;
        }
        if (GetParam().kind == HostileEntry::Kind::fifo) {
            fifo = std::make_unique<Fifo>(file);
            ASSERT_TRUE(fifo->isCreated());
        } else {
            QFile sparse(file);
            ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
            ASSERT_TRUE(sparse.write("[Desktop Entry]\nType=Application\nName=Hostil\nExec=true\n") > 0);
            ASSERT_TRUE(sparse.resize(qint64(2) << 30));
        }
    }

    // Without a title the app names the banner after the application.
    void sendHostile()
    {
        const HostileEntry::Route route = GetParam().route;
        if (route == HostileEntry::Route::desktopEntryHint || route == HostileEntry::Route::climbingApplicationName) {
            send(hostileApp, hostileOptions);
            return;
        }
        const QuibProcess::Result notify = quib.run({QStringLiteral("notify"), QStringLiteral("--app"), hostileApp, QStringLiteral("--body"), QStringLiteral("Texto")});
        EXPECT_TRUE(notify.finished && notify.exitCode == 0) << notify.err.toStdString();
    }

    QTemporaryDir outsider;
    std::unique_ptr<Fifo> fifo;
    QString hostileApp;
    QStringList hostileOptions;
};

// What another program can put where the icon of a notification's
// application is read: a FIFO, whose opening waits for a writer, or a 2 GB
// sparse file, as the icon file of the user's hicolor theme, that theme's
// index.theme or icon-theme.cache, or the icon file the entry names by path;
// an SVG whose image names a FIFO beside it, as the icon file the entry
// names by path; or a FIFO named by the notification itself, as its image
// (image-path) and its application's icon (app_icon). Paths are in the
// user's data folder.
struct HostileIcon {
    enum class Kind { fifo, sparseFile, svgNamingAFifo };
    enum class Icon { themed, byPath };
    const char *name;
    const char *path;
    Kind kind;
    Icon icon;
    // The application's icon is read all the same.
    bool iconShows;
    // The notification names the file as its image.
    bool namedByNotification = false;
};

void PrintTo(const HostileIcon &icon, std::ostream *out)
{
    *out << icon.name;
}

class AppNotificationHostileIconE2eTest : public AppNotificationE2eTest, public ::testing::WithParamInterface<HostileIcon> {
protected:
    static inline const QString id = QStringLiteral("quibicon");

    AppNotificationHostileIconE2eTest() { withDebugHooks = true; }

    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(AppNotificationE2eTest::beforeLaunch());
        const QDir data(apps.dataHome());
        ASSERT_TRUE(data.mkpath(QStringLiteral("icons/hicolor/48x48/apps")));
        QFile index(data.filePath(QStringLiteral("icons/hicolor/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(hostileAppIcon);
        ASSERT_TRUE(image.save(data.filePath(QStringLiteral("icons/hicolor/48x48/apps/quibicon-symbol.png"))));
        ASSERT_TRUE(image.save(data.filePath(QStringLiteral("quibicon.png"))));
        const QString icon = GetParam().icon == HostileIcon::Icon::themed ? QStringLiteral("quibicon-symbol") : data.filePath(QString::fromUtf8(GetParam().path));
        QFile entry(data.filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Ícone Hostil\nExec=true\nIcon=%1\n").arg(icon).toUtf8());
        entry.close();

        hostilePath = data.filePath(QString::fromUtf8(GetParam().path));
        QFile::remove(hostilePath);
        if (GetParam().kind == HostileIcon::Kind::fifo) {
            fifo = std::make_unique<Fifo>(hostilePath);
            ASSERT_TRUE(fifo->isCreated());
        } else if (GetParam().kind == HostileIcon::Kind::svgNamingAFifo) {
            const QString named = hostilePath + QStringLiteral(".fifo");
            fifo = std::make_unique<Fifo>(named);
            ASSERT_TRUE(fifo->isCreated());
            QFile svg(hostilePath);
            ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
            svg.write(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" height="48">)"
                                     R"(<rect width="48" height="48" fill="%1"/><image width="48" height="48" xlink:href="%2"/></svg>)")
                          .arg(hostileAppIcon.name(), named)
                          .toUtf8());
        } else {
            QFile sparse(hostilePath);
            ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
            ASSERT_TRUE(sparse.resize(qint64(2) << 30));
        }
        ASSERT_NO_FATAL_FAILURE(recordNotifications());
    }

    // The journal's database as it is after notifications of the mail
    // application and of the hostile one.
    void recordNotifications()
    {
        const QString folder = apps.dataHome() + QStringLiteral("/quib");
        ASSERT_TRUE(QDir().mkpath(folder));
        NotificationFixtures::Database database(folder + QStringLiteral("/notifications.db"));
        for (const QString &application : {mail, id})
            database.add(application, NotificationFixtures::payload(NotificationFixtures::PlistFormat::binary, QStringLiteral("Oi")));
    }

    void sendHostile()
    {
        QStringList options{QStringLiteral("-h"), QStringLiteral("string:desktop-entry:") + id};
        if (GetParam().namedByNotification)
            options += {QStringLiteral("-i"), hostilePath, QStringLiteral("-h"), QStringLiteral("string:image-path:") + hostilePath};
        send(QStringLiteral("Hostil"), options);
    }

    void openSettings(const QString &page) { sendDebugCommand(QStringLiteral("settings:") + page); }

    QString hostilePath;
    std::unique_ptr<Fifo> fifo;
};

} // namespace

// The entry is refused at once, the banner shows with the notification's
// texts, the app quits on SIGTERM, and it starts again with that
// application in its database.
TEST_P(AppNotificationHostileEntryE2eTest, IsRefusedWithoutHoldingTheAppNowOrAtItsNextStart)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    ASSERT_TRUE(desktopClient.waitForNotch(closedNotch));
    sendHostile();
    EXPECT_TRUE(answeringUntil([&] { return isOpen(); })) << "the banner of the hostile entry's notification: " << why();
    EXPECT_TRUE(mainThreadAnswers());

    ASSERT_EQ(::kill(static_cast<pid_t>(app->processId()), SIGTERM), 0);
    ASSERT_EQ(app->waitForExit(), 0);
    app = std::make_unique<RunningQuib>(quib, appErrors);
    ASSERT_TRUE(app->waitUntilReady(observer));
    // A banner of the next notification shows once the monitor has read
    // the applications of the database, the hostile one among them.
    EXPECT_TRUE(showsBannerOnceReady(mail));
    EXPECT_TRUE(mainThreadAnswers());
}

INSTANTIATE_TEST_SUITE_P(, AppNotificationHostileEntryE2eTest,
                         ::testing::Values(HostileEntry{"FifoByHint", HostileEntry::Kind::fifo, HostileEntry::Route::desktopEntryHint},
                                           HostileEntry{"SparseFileByHint", HostileEntry::Kind::sparseFile, HostileEntry::Route::desktopEntryHint},
                                           HostileEntry{"FifoByClimbingName", HostileEntry::Kind::fifo, HostileEntry::Route::climbingApplicationName},
                                           HostileEntry{"SparseFileByClimbingName", HostileEntry::Kind::sparseFile,
                                                        HostileEntry::Route::climbingApplicationName},
                                           HostileEntry{"FifoByQuibNotifyApp", HostileEntry::Kind::fifo, HostileEntry::Route::quibNotifyApp},
                                           HostileEntry{"FifoByQuibNotifyClimbingApp", HostileEntry::Kind::fifo, HostileEntry::Route::quibNotifyClimbingApp}),
                         [](const ::testing::TestParamInfo<HostileEntry> &info) { return std::string(info.param.name); });

// The banner shows, the app answering all the while, and the app quits on
// SIGTERM.
TEST_P(AppNotificationHostileIconE2eTest, TheBannerShowsWithoutHoldingTheApp)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    ASSERT_TRUE(desktopClient.waitForNotch(closedNotch));
    sendHostile();
    EXPECT_TRUE(answeringUntil([&] { return isOpen(); })) << "the banner of the notification with the hostile icon: " << why();
    EXPECT_TRUE(mainThreadAnswers());
    ASSERT_EQ(::kill(static_cast<pid_t>(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(RunningQuib::promptEnd), 0);
}

// With the application in the database (as at any start after its first
// notification), the "Mensagens" settings page lists it and the mail
// application with the icons that can be read, the app answering all the
// while.
TEST_P(AppNotificationHostileIconE2eTest, TheSettingsListOfApplicationsShowsWithoutHoldingTheApp)
{
    ASSERT_TRUE(app->waitForLog(QStringLiteral("Quib: reading other applications' notifications from ")));
    ASSERT_NO_FATAL_FAILURE(openSettings(QStringLiteral("notifications")));
    // A row's icon is 20 points a side, below the notch.
    const QRect belowTheNotch(0, 40, desktop.width(), desktop.height() - 40);
    const auto pageShows = [&] {
        return app->errorOutput().contains(QStringLiteral("Quib: settings opened on the page notifications"))
            && pixelsOf(mailIcon, belowTheNotch) > 200 && (!GetParam().iconShows || pixelsOf(hostileAppIcon, belowTheNotch) > 200);
    };
    bool answered = true;
    EXPECT_TRUE(waitUntil([&] {
        answered = mainThreadAnswers();
        return !answered || pageShows();
    })) << pixelsOf(mailIcon, belowTheNotch) << " pixels of the mail application's icon, " << pixelsOf(hostileAppIcon, belowTheNotch)
        << " of the other's";
    EXPECT_TRUE(answered) << "the main thread stopped answering";
    EXPECT_TRUE(mainThreadAnswers());
}

INSTANTIATE_TEST_SUITE_P(
    , AppNotificationHostileIconE2eTest,
    ::testing::Values(
        HostileIcon{"ThemedIconFifo", "icons/hicolor/48x48/apps/quibicon-symbol.png", HostileIcon::Kind::fifo, HostileIcon::Icon::themed, false},
        HostileIcon{"ThemedIconSparseFile", "icons/hicolor/48x48/apps/quibicon-symbol.png", HostileIcon::Kind::sparseFile, HostileIcon::Icon::themed,
                    false},
        HostileIcon{"ThemeIndexFifo", "icons/hicolor/index.theme", HostileIcon::Kind::fifo, HostileIcon::Icon::themed, false},
        // Never read: the lookup needs no cache.
        HostileIcon{"ThemeCacheFifo", "icons/hicolor/icon-theme.cache", HostileIcon::Kind::fifo, HostileIcon::Icon::themed, true},
        HostileIcon{"IconFileFifo", "quibicon.png", HostileIcon::Kind::fifo, HostileIcon::Icon::byPath, false},
        HostileIcon{"IconFileSparseFile", "quibicon.png", HostileIcon::Kind::sparseFile, HostileIcon::Icon::byPath, false},
        HostileIcon{"IconFileSvgNamingAFifo", "quibicon.svg", HostileIcon::Kind::svgNamingAFifo, HostileIcon::Icon::byPath, false},
        HostileIcon{"NotificationImageFifo", "image.png", HostileIcon::Kind::fifo, HostileIcon::Icon::themed, true, true}),
    [](const ::testing::TestParamInfo<HostileIcon> &info) { return std::string(info.param.name); });

TEST_F(AppNotificationIconE2eTest, NotifySendShowsABannerWithTheApplicationsIcon)
{
    ASSERT_TRUE(showsBannerOnceReady(mail)) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
    // The icon is drawn at some tens of pixels a side.
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(mailIcon) > 100; }, 5000)) << pixelsOf(mailIcon) << " pixels of the icon";
    EXPECT_TRUE(app->isRunning());
}

TEST_F(AppNotificationE2eTest, AMutedApplicationShowsNothing)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    EXPECT_TRUE(staysClosedAfter(chat));
    EXPECT_TRUE(app->isRunning());
}

TEST_F(AppNotificationE2eTest, NothingShowsWithTheDesktopsDoNotDisturbOn)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    ASSERT_TRUE(desktopClient.waitForNotch(closedNotch));
    ASSERT_TRUE(setShowBanners(false, quib.environment()));
    // The app's own record of the desktop's switch, which its focus monitor reads.
    ASSERT_TRUE(waitUntil([&] {
        QFile assertions(apps.dataHome() + QStringLiteral("/quib/focus/Assertions.json"));
        return assertions.open(QIODevice::ReadOnly) && assertions.readAll().contains("\"do-not-disturb\"");
    }));
    // The change is announced with the "Foco" strip beside the notch, and
    // then nothing shows.
    EXPECT_TRUE(waitUntil([&] { return desktopClient.notchBounds().width() > closedNotch.width() + 1; }));
    EXPECT_TRUE(staysClosedAfter(mail));
    EXPECT_TRUE(app->isRunning());
}

// The switch Quib's "Mensagens" page names on Xfce (the application off in
// the Applications tab of xfce4-notifyd's settings, its muted applications):
// xfce4-notifyd shows no popup of it, and its notification still travels on
// the session bus, so Quib's banner shows it.
TEST_F(XfceNotificationE2eTest, AnApplicationOffInXfceShowsOnlyInTheNotch)
{
    ASSERT_TRUE(xfce.setStrings(QStringLiteral("/applications/muted_applications"), {mail}));
    ASSERT_TRUE(showsBannerOnceReady(mail)) << "last seen " << desktopClient.last().width() << "x" << desktopClient.last().height();
    EXPECT_TRUE(popups().isEmpty()) << "xfce4-notifyd showed the muted application's notification";
    EXPECT_TRUE(app->isRunning());
}

// And the other way round: an application muted in Quib shows only in
// xfce4-notifyd's popup. Each way has a server of its own: xfce4-notifyd 0.7
// shows a muted application's popup while another popup shows, and now and
// then no popup of the notification after a muted one, Quib running or not.
TEST_F(XfceNotificationE2eTest, AnApplicationMutedInQuibShowsOnlyInXfce)
{
    ASSERT_TRUE(isReady());
    send(chat);
    EXPECT_TRUE(showsPopupBeside({}, 10000)) << "xfce4-notifyd showed no popup of an application it does not mute";
    EXPECT_FALSE(waitUntil([&] { return isOpen(); }, 6000)) << "the notch showed an application muted in Quib";
    EXPECT_TRUE(app->isRunning());
}

// Xfce's do-not-disturb, switched on in its settings, is Quib's Focus:
// neither xfce4-notifyd nor the notch shows the next notification.
TEST_F(XfceNotificationE2eTest, WithXfcesDoNotDisturbOnNeitherShows)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    ASSERT_TRUE(showsPopupBeside({}, 10000)) << "xfce4-notifyd shows the notification while its do-not-disturb is off";
    const QStringList shown = popups();

    ASSERT_TRUE(desktopClient.waitForNotch(closedNotch, 15000));
    ASSERT_TRUE(xfce.set(QStringLiteral("/do-not-disturb"), QStringLiteral("bool"), QStringLiteral("true")));
    ASSERT_TRUE(waitUntil([&] {
        QFile assertions(apps.dataHome() + QStringLiteral("/quib/focus/Assertions.json"));
        return assertions.open(QIODevice::ReadOnly) && assertions.readAll().contains("\"do-not-disturb\"");
    }));
    // The change is announced with the "Foco" strip beside the notch, and
    // then nothing shows.
    EXPECT_TRUE(waitUntil([&] { return desktopClient.notchBounds().width() > closedNotch.width() + 1; }));
    EXPECT_TRUE(staysClosedAfter(mail));
    EXPECT_FALSE(showsPopupBeside(shown, 1000)) << "xfce4-notifyd showed a notification with its do-not-disturb on";
    EXPECT_TRUE(app->isRunning());
}
