#include "Alerts/NotificationDatabaseReader.h"
#include "Alerts/NotificationPayload.h"
#include "Monitors/AppNotificationMonitor.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/Notifications/JournalNotificationDatabase.h"
#include "Platform/Linux/Notifications/NotificationJournal.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "Root/AppModel.h"
#include "Wait.h"

#include <sqlite3.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");

struct Row {
    qint64 id = 0;
    QString identifier;
    std::optional<NotificationPayload::Texts> texts;
    qsizetype payloadSize = 0;
};

// The journal on a private session bus where a stand-in notification server
// (python3-dbusmock's template) answers the Notify calls.
class NotificationJournalComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The system's Python, where the Debian package python3-dbusmock lives.
        server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        QDBusConnection probe = bus.connect(QStringLiteral("probe"));
        ASSERT_TRUE(waitUntil([&] { return probe.interface()->isServiceRegistered(notificationsService).value(); }));
        startJournal();
        ASSERT_TRUE(waitUntil([&] { return journal->isWatching() && QFileInfo::exists(path()); }));
    }
    void TearDown() override
    {
        journal.reset();
        endProcess(server, 5000);
    }

    // The journal's reports reach the monitors of `platform` as the app's
    // JournalNotificationDatabase hands them on, but while `holdsReports`:
    // then a monitor reads only when the test reports.
    void startJournal()
    {
        journal = std::make_unique<NotificationJournal>(platform.workspace, bus.address(), path(), [this] {
            if (!holdsReports)
                platform.notificationDatabase.recorded();
        });
    }

    QString path() const { return folder.filePath(QStringLiteral("quib/notifications.db")); }
    QString brokenPath() const { return path() + QStringLiteral(".broken"); }

    // A Notify call as an application makes it, answered (by the stand-in
    // server, or by the bus when there is none) before this returns; the
    // notification's id.
    uint notify(const QString &summary, const QString &body = {}, const QVariantMap &hints = {}, uint replacesId = 0,
                const QString &appName = QStringLiteral("Jornal"))
    {
        QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, QStringLiteral("/org/freedesktop/Notifications"),
                                                           notificationsService, QStringLiteral("Notify"));
        call.setAutoStartService(false);
        call << appName << replacesId << QString() << summary << body << QStringList() << hints << -1;
        return sender.call(call, QDBus::Block, 60000).arguments().value(0).toUInt();
    }

    // Restarts the journal over the file as `damage` leaves it.
    void restartOver(const std::function<void()> &damage)
    {
        journal.reset();
        damage();
        startJournal();
        ASSERT_TRUE(waitUntil([&] { return journal->isWatching(); }));
    }

    bool recorded(const QString &title) const
    {
        const QList<Row> found = rows();
        return std::any_of(found.cbegin(), found.cend(), [&](const Row &row) { return row.texts && row.texts->title == title; });
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void replace(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Writes over the start of the file, in place.
    static void overwriteHeader(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(100, 'x')), 100);
    }
    static mode_t permissions(const QString &path)
    {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    static void notifySend(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("notify-send"), arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0);
    }

    // The records, oldest first.
    QList<Row> rows() const
    {
        QList<Row> found;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT r.rec_id, a.identifier, r.data FROM record r JOIN app a ON a.app_id = r.app_id ORDER BY r.rec_id", -1, &statement,
                               nullptr);
            while (statement && sqlite3_step(statement) == SQLITE_ROW) {
                const QByteArray data(static_cast<const char *>(sqlite3_column_blob(statement, 2)), sqlite3_column_bytes(statement, 2));
                found.append({sqlite3_column_int64(statement, 0), QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))),
                              NotificationPayload::decode(data), data.size()});
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return found;
    }

    PrivateBus bus;
    QProcess server;
    QTemporaryDir folder;
    FakePlatform platform;
    QDBusConnection sender = bus.connect(QStringLiteral("sender"));
    std::unique_ptr<NotificationJournal> journal;
    bool holdsReports = false;
};

} // namespace

TEST_F(NotificationJournalComponentTest, NotifySendBecomesARecord)
{
    QList<Row> found;
    notifySend({QStringLiteral("-a"), QStringLiteral("Jornal"), QStringLiteral("Título"), QStringLiteral("Texto")});
    ASSERT_TRUE(waitUntil([&] { return (found = rows()).size() == 1; }));
    EXPECT_EQ(found.first().identifier, QStringLiteral("Jornal"));
    EXPECT_EQ(found.first().texts, (NotificationPayload::Texts{QStringLiteral("Título"), QString(), QStringLiteral("Texto")}));

    notifySend({QStringLiteral("-a"), QStringLiteral("Outro"), QStringLiteral("-h"), QStringLiteral("string:desktop-entry:org.example.Mail"), QStringLiteral("Oi")});
    ASSERT_TRUE(waitUntil([&] { return (found = rows()).size() == 2; }));
    EXPECT_EQ(found.last().identifier, QStringLiteral("org.example.Mail"));
    EXPECT_EQ(found.last().texts, (NotificationPayload::Texts{QStringLiteral("Oi"), QString(), QString()}));
}

TEST_F(NotificationJournalComponentTest, KeepsTheNewestRecords)
{
    constexpr int sent = NotificationJournal::keptRecords + 10;
    for (int index = 1; index <= sent; ++index) {
        QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, QStringLiteral("/org/freedesktop/Notifications"), notificationsService,
                                                           QStringLiteral("Notify"));
        call << QStringLiteral("Rajada") << 0u << QString() << QString::number(index) << QString() << QStringList() << QVariantMap() << -1;
        sender.asyncCall(call);
    }
    // Each read is one statement, so it sees the table between two writes.
    QList<Row> kept;
    ASSERT_TRUE(waitUntil([&] { return !(kept = rows()).isEmpty() && kept.last().id == sent; }, 60000));
    EXPECT_EQ(kept.size(), NotificationJournal::keptRecords);
    ASSERT_TRUE(kept.first().texts && kept.last().texts);
    EXPECT_EQ(kept.first().texts->title, QStringLiteral("11"));
    EXPECT_EQ(kept.last().texts->title, QString::number(sent));
}

// The monitor may open the database the moment its file appears (both
// start with the app); without its tables then, it would find no access.
TEST_F(NotificationJournalComponentTest, TheDatabaseAppearsWithItsTables)
{
    journal.reset();
    ASSERT_TRUE(QFile::remove(path()));
    const QByteArray name = QFileInfo(path()).fileName().toUtf8();
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFileInfo(path()).absolutePath().toUtf8().constData(), IN_CREATE | IN_MOVED_TO), 0);
    startJournal();

    // Opened as soon as the name appears, while the journal goes on.
    std::optional<bool> opened;
    const QDeadlineTimer deadline(10000);
    while (!opened && !deadline.hasExpired()) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t offset = 0; offset < length && !opened;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + offset);
            if (event->len && name == event->name)
                opened = NotificationDatabaseReader().open(path());
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    ASSERT_TRUE(opened.has_value()) << "the database never appeared";
    EXPECT_TRUE(*opened);
}

// From notify-send to the banner: the journal the app's database service
// starts for the monitor reports each record, which shows with the
// settings' filters and without any poll (the test clock stands still).
TEST_F(NotificationJournalComponentTest, MonitorShowsTheJournalsNotificationsAsTheyLand)
{
    journal.reset();
    JournalNotificationDatabase database(platform.workspace, bus.address(), path());
    AppModel model{platform.servicesWith(database)};
    model.preferences.mutedNotificationApps.setValue({QStringLiteral("Silenciado")});
    AppNotificationMonitor monitor(model, {}, path());
    // The monitor starts from the newest record: it opens before the sends.
    ASSERT_TRUE(waitUntil([&] { return monitor.hasAccess(); }));

    notifySend({QStringLiteral("-a"), QStringLiteral("Silenciado"), QStringLiteral("Não"), QStringLiteral("mostrar")});
    notifySend({QStringLiteral("-a"), QStringLiteral("Jornal"), QStringLiteral("Título"), QStringLiteral("Texto")});
    ASSERT_TRUE(waitUntil([&] { return model.banners.current().has_value(); }));
    EXPECT_EQ(model.banners.current()->title, QStringLiteral("Título"));
    EXPECT_EQ(model.banners.current()->body, QStringLiteral("Texto"));
    EXPECT_EQ(model.banners.current()->appBundleID, QStringLiteral("Jornal"));
    EXPECT_TRUE(model.banners.queue().isEmpty());
    EXPECT_EQ(rows().size(), 2);
}

// Other applications' words (chat messages, one-time codes) are this user's
// alone to read, also where an earlier version left them readable.
TEST_F(NotificationJournalComponentTest, DatabaseAndItsFolderAreTheUsersAlone)
{
    const QString data = QFileInfo(path()).absolutePath();
    EXPECT_EQ(permissions(data), 0700u);
    EXPECT_TRUE(waitUntil([&] { return permissions(path()) == 0600; })) << std::oct << permissions(path());

    restartOver([&] {
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
        replace(brokenPath(), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(brokenPath()).constData(), 0644), 0);
    });
    EXPECT_TRUE(waitUntil([&] { return permissions(data) == 0700 && permissions(path()) == 0600 && permissions(brokenPath()) == 0600; }))
        << std::oct << permissions(data) << " " << permissions(path()) << " " << permissions(brokenPath());
}

// A damaged file found at start is kept aside once and a new one takes its
// place: notifications are recorded again.
TEST_F(NotificationJournalComponentTest, DamagedDatabaseIsMovedAsideAndReplaced)
{
    const auto sqlite = [&](const char *sql) {
        QFile::remove(path());
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case {
        const char *name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"NotADatabase", [&] { replace(path(), QByteArray("isto não é um banco de dados\n").repeated(200)); }},
        {"GarbageHeader", [&] { overwriteHeader(path()); }},
        {"Truncated",
         [&] {
             sqlite("CREATE TABLE app (app_id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
                    "CREATE TABLE record (rec_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id INTEGER NOT NULL, data BLOB, delivered_date REAL,"
                    " request_last_date REAL, presented INTEGER, style INTEGER);"
                    "INSERT INTO app (identifier) VALUES ('Jornal');"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                    " INSERT INTO record (app_id, data, delivered_date) SELECT 1, randomblob(600), i FROM n;");
             ASSERT_TRUE(QFile::resize(path(), 3 * 4096));
         }},
        {"TablesOfAnotherShape", [&] { sqlite("CREATE TABLE app (nome TEXT); CREATE TABLE record (texto TEXT);"); }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(brokenPath());
        QByteArray damaged;
        restartOver([&] {
            testCase.damage();
            damaged = contents(path());
        });
        notify(QString::fromLatin1(testCase.name));
        EXPECT_TRUE(waitUntil([&] { return recorded(QString::fromLatin1(testCase.name)); }));
        EXPECT_EQ(contents(brokenPath()), damaged);
        EXPECT_EQ(permissions(brokenPath()), 0600u);
    }
}

// Damage done while the journal runs: the next notification finds it and is
// recorded in a new file.
TEST_F(NotificationJournalComponentTest, DatabaseDamagedWhileRunningIsReplaced)
{
    struct Case {
        const char *name;
        std::function<void()> damage;
        bool keptAside;
    };
    const Case cases[] = {
        {"Deleted", [&] { ASSERT_TRUE(QFile::remove(path())); }, false},
        {"Emptied", [&] { ASSERT_TRUE(QFile::resize(path(), 0)); }, true},
        {"GarbageHeader", [&] { overwriteHeader(path()); }, true},
        {"ReplacedByAnotherFile",
         [&] {
             const QString other = path() + QStringLiteral(".other");
             replace(other, QByteArray("nada disso").repeated(500));
             ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()) == 0);
         },
         true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(brokenPath());
        const QString before = QStringLiteral("antes %1").arg(QString::fromLatin1(testCase.name));
        const QString after = QStringLiteral("depois %1").arg(QString::fromLatin1(testCase.name));
        notify(before);
        ASSERT_TRUE(waitUntil([&] { return recorded(before); }));
        testCase.damage();
        const QByteArray damaged = contents(path());
        notify(after);
        EXPECT_TRUE(waitUntil([&] { return recorded(after); }));
        EXPECT_FALSE(recorded(before));
        EXPECT_EQ(QFileInfo::exists(brokenPath()), testCase.keptAside);
        if (testCase.keptAside) {
            EXPECT_EQ(contents(brokenPath()), damaged);
        }
    }
}

// The monitor reads the file that took the damaged one's place.
TEST_F(NotificationJournalComponentTest, MonitorFollowsTheNewDatabase)
{
    AppModel model{platform.services()};
    AppNotificationMonitor monitor(model, {}, path());
    ASSERT_TRUE(QSignalSpy(&monitor, &AppNotificationMonitor::polled).wait(10000));
    ASSERT_TRUE(monitor.hasAccess());
    overwriteHeader(path());

    // The records written before the monitor opens the new file are not
    // shown (an open starts from the newest record): the first banner may
    // be a later notification's.
    int sent = 0;
    const bool shown = waitUntil([&] {
        notify(QStringLiteral("depois %1").arg(++sent));
        QSignalSpy(&monitor, &AppNotificationMonitor::polled).wait(5000);
        return model.banners.current().has_value();
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(model.banners.current()->title.startsWith(QStringLiteral("depois")));
    EXPECT_TRUE(monitor.hasAccess());
}

// What is kept of a notification is bounded, however large the call: 330
// bodies of 2 MB make a small file, and each text keeps what a banner can
// show and more.
TEST_F(NotificationJournalComponentTest, LargeBodiesKeepTheFileSmall)
{
    // The bus hands the calls to the journal also without a server, which
    // would keep every call it answers.
    endProcess(server, 5000);
    const QString body = QStringLiteral("Lorem ipsum dolor sit amet. ").repeated(2 * 1024 * 1024 / 28);
    constexpr int sent = 330;
    for (int index = 1; index <= sent; ++index)
        notify(QString::number(index), body);
    QList<Row> found;
    ASSERT_TRUE(waitUntil([&] { return (found = rows()).size() == sent; }, 120000)) << found.size();
    ASSERT_TRUE(found.last().texts);
    EXPECT_EQ(found.last().texts->body, body.left(NotificationPayload::maximumBodyLength));
    EXPECT_LT(found.last().payloadSize, 2 * NotificationJournal::keptTextLength);
    EXPECT_LT(QFileInfo(path()).size(), 1024 * 1024);
}

// A database made by an earlier version, without incremental vacuum and
// grown large, shrinks as its old records are pruned.
TEST_F(NotificationJournalComponentTest, PruningGivesTheSpaceBack)
{
    restartOver([&] {
        QFile::remove(path());
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TABLE app (app_id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
                               "CREATE TABLE record (rec_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id INTEGER NOT NULL, data BLOB,"
                               " delivered_date REAL, request_last_date REAL, presented INTEGER, style INTEGER);"
                               "INSERT INTO app (identifier) VALUES ('Jornal');"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                               " INSERT INTO record (app_id, data, delivered_date) SELECT 1, randomblob(40000), i FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    });
    const qint64 initial = QFileInfo(path()).size();
    ASSERT_GT(initial, 500 * 40000);
    constexpr int sent = 100;
    for (int index = 1; index <= sent; ++index)
        notify(QStringLiteral("nova %1").arg(index));
    ASSERT_TRUE(waitUntil([&] { return recorded(QStringLiteral("nova %1").arg(sent)); }, 60000));
    EXPECT_EQ(rows().size(), NotificationJournal::keptRecords);
    EXPECT_LT(QFileInfo(path()).size(), initial - sent * 40000 * 9 / 10);
}

// An avatar of a few hundred kilobytes in the hints is skipped, never read:
// the notification is recorded as any other.
TEST_F(NotificationJournalComponentTest, NotificationWithALargeImageIsRecorded)
{
    // The stand-in server would take long to read the image.
    endProcess(server, 5000);
    QDBusArgument image;
    image.beginStructure();
    image << 320 << 320 << 1280 << true << 8 << 4 << QByteArray(320 * 1280, '\x7f');
    image.endStructure();
    notify(QStringLiteral("Com imagem"), QStringLiteral("Texto"),
           {{QStringLiteral("image-data"), QVariant::fromValue(image)}, {QStringLiteral("desktop-entry"), QStringLiteral("org.example.Chat")}});
    QList<Row> found;
    ASSERT_TRUE(waitUntil([&] { return !(found = rows()).isEmpty(); }));
    EXPECT_EQ(found.last().identifier, QStringLiteral("org.example.Chat"));
    EXPECT_EQ(found.last().texts, (NotificationPayload::Texts{QStringLiteral("Com imagem"), QString(), QStringLiteral("Texto")}));
}

// An update in place of a notification the journal recorded is the same
// notification: its record takes the new texts and is not delivered again.
TEST_F(NotificationJournalComponentTest, UpdatedNotificationGivesOneBanner)
{
    AppModel model{platform.services()};
    model.preferences.notificationDuration.setValue(100);
    AppNotificationMonitor monitor(model, {}, path());
    ASSERT_TRUE(QSignalSpy(&monitor, &AppNotificationMonitor::polled).wait(10000));
    const auto titles = [&] {
        QStringList shown;
        if (const auto current = model.banners.current())
            shown.append(current->title + u'|' + current->body);
        for (const NotchBanner &banner : model.banners.queue())
            shown.append(banner.title + u'|' + banner.body);
        return shown;
    };
    // Updated before the monitor reads it: one banner with the new text.
    holdsReports = true;
    const uint download = notify(QStringLiteral("Baixando"), QStringLiteral("10%"));
    ASSERT_NE(download, 0u);
    EXPECT_EQ(notify(QStringLiteral("Baixando"), QStringLiteral("50%"), {}, download), download);
    ASSERT_TRUE(waitUntil([&] { return recorded(QStringLiteral("Baixando")) && rows().first().texts->body == u"50%"; }));
    holdsReports = false;
    platform.notificationDatabase.recorded();
    ASSERT_TRUE(waitUntil([&] { return !titles().isEmpty(); }));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Baixando|50%")});

    // Updated after its banner: none more. A later notification of another
    // application, once shown, proves that the update was read.
    notify(QStringLiteral("Baixando"), QStringLiteral("100%"), {}, download);
    notify(QStringLiteral("Marcador"), QString(), {}, 0, QStringLiteral("Outro"));
    ASSERT_TRUE(waitUntil([&] { return recorded(QStringLiteral("Marcador")) && rows().first().texts->body == u"100%"; }));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Baixando|50%"), QStringLiteral("Marcador|")}));
    const QList<Row> found = rows();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.first().texts->body, QStringLiteral("100%"));

    // An id the journal never saw (given before it ran) is a new notification.
    notify(QStringLiteral("Antiga"), QString(), {}, 9999);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; }));
}

// The journal's end lets the writes already handed to its writer land, also
// one that waits behind a write held by another writer's lock (a Quib of
// another session writing the same file).
TEST_F(NotificationJournalComponentTest, AWriteQueuedJustBeforeTheEndLands)
{
    // Tells when the journal has worked out a call's sender on the main
    // thread, which it does just before it hands the call's write over.
    struct NotingWorkspace final : FakeWorkspace {
        std::optional<QString> urlForApplication(const QString &bundleIdentifier) const override
        {
            asked.append(bundleIdentifier);
            return FakeWorkspace::urlForApplication(bundleIdentifier);
        }
        mutable QStringList asked;
    };
    journal.reset();
    NotingWorkspace workspace;
    bool opened = false;
    journal = std::make_unique<NotificationJournal>(workspace, bus.address(), path(), [&] { opened = true; });
    ASSERT_TRUE(waitUntil([&] { return journal->isWatching() && opened; }));

    sqlite3 *otherWriter = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &otherWriter, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otherWriter, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    notify(QStringLiteral("Primeira"), QString(), {}, 0, QStringLiteral("Primeira"));
    notify(QStringLiteral("Segunda"), QString(), {}, 0, QStringLiteral("Segunda"));
    // Checked between two events: the second write has been handed over.
    ASSERT_TRUE(waitUntil([&] { return workspace.asked.contains(QStringLiteral("Segunda")); }));
    EXPECT_EQ(sqlite3_exec(otherWriter, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(otherWriter);
    journal.reset();

    EXPECT_TRUE(recorded(QStringLiteral("Segunda")));
}

// Markup the protocol allows reaches the journal as plain text.
TEST_F(NotificationJournalComponentTest, BodiesAreKeptAsPlainText)
{
    notifySend({QStringLiteral("-a"), QStringLiteral("Correio"), QStringLiteral("Reunião"), QStringLiteral("Texto com <b>negrito</b> &amp; entidade")});
    QList<Row> found;
    ASSERT_TRUE(waitUntil([&] { return !(found = rows()).isEmpty(); }));
    EXPECT_EQ(found.first().texts, (NotificationPayload::Texts{QStringLiteral("Reunião"), QString(), QStringLiteral("Texto com negrito & entidade")}));
}
