#include "DesktopAppTest.h"
#include "Fifo.h"
#include "SoundApps.h"
#include "Wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <ostream>

namespace {

const QString mail = QStringLiteral("org.example.Mail");
const QString chat = QStringLiteral("org.example.Chat");
const QColor mailIcon(230, 20, 200);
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
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system's Python, where the Debian package python3-dbusmock lives.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        ASSERT_TRUE(waitUntil([&] { return observer.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); }));
        quib.environment().insert(QStringLiteral("XDG_DATA_HOME"), apps.dataHome());
        quib.environment().insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        // Banners go after four seconds: long enough that a loaded machine's
        // screenshots see the settled banner of the one notification sent,
        // short enough that a check that nothing shows starts soon after.
        ASSERT_NO_FATAL_FAILURE(writeSettings(QStringLiteral("{\"notificationDuration\": %1, \"focusDuration\": 1, \"mutedNotificationApps\": [\"%2\"]}")
                                                  .arg(bannerSeconds())
                                                  .arg(chat)));
    }
    void TearDown() override
    {
        DesktopAppTest::TearDown();
        server.kill();
        server.waitForFinished();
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
    bool showsBannerOnceReady(const QString &application)
    {
        if (!desktopClient.waitForNotch(closedNotch) || !app->waitForLog(QStringLiteral("Quib: the notification journal follows the session bus"))
            || !app->waitForLog(QStringLiteral("Quib: reading other applications' notifications from ")))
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

    bool setShowBanners(bool show)
    {
        QProcess gsettings;
        gsettings.setProcessEnvironment(quib.environment());
        gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"),
                                                      QStringLiteral("show-banners"), show ? QStringLiteral("true") : QStringLiteral("false")});
        return gsettings.waitForFinished(15000) && gsettings.exitStatus() == QProcess::NormalExit && gsettings.exitCode() == 0;
    }

    // How many pixels of the notch's area on screen have about `colour`.
    int pixelsOf(const QColor &colour)
    {
        const QImage image = desktopClient.screenshot();
        const QRect area = desktopClient.notchBounds();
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
};

// The icon is loaded off the main thread and faded in: on a busy machine
// that can take longer than a one-second banner.
class AppNotificationIconE2eTest : public AppNotificationE2eTest {
protected:
    int bannerSeconds() const override { return 6; }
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

    // The app's main thread answers a call within 100 ms (the bus delivers
    // it to the object of the app's interface, which lives there).
    bool mainThreadAnswers()
    {
        const QDBusMessage ping = QDBusMessage::createMethodCall(RunningQuib::busName, QStringLiteral("/com/brenvask/Quib"),
                                                                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        return observer.call(ping, QDBus::Block, 100).type() == QDBusMessage::ReplyMessage;
    }

    // Waits (bounded) until the notch opens, asking the main thread for an
    // answer all the while: whether it opened, every answer in time.
    bool opensAnsweringAllTheWhile()
    {
        bool answered = true;
        const bool opened = waitUntil([&] {
            answered = mainThreadAnswers();
            return !answered || isOpen();
        });
        return opened && answered;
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

} // namespace

// The entry is refused at once, the banner shows with the notification's
// texts, the app quits on SIGTERM, and it starts again with that
// application in its database.
TEST_P(AppNotificationHostileEntryE2eTest, IsRefusedWithoutHoldingTheAppNowOrAtItsNextStart)
{
    ASSERT_TRUE(showsBannerOnceReady(mail));
    ASSERT_TRUE(desktopClient.waitForNotch(closedNotch));
    sendHostile();
    EXPECT_TRUE(opensAnsweringAllTheWhile()) << "the banner of the hostile entry's notification";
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
    ASSERT_TRUE(setShowBanners(false));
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
