#include "Platform/Linux/NotificationJournal.h"

#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Workspace.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Text.h"

#include <dbus/dbus.h>
#include <plist/plist.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

const char *const notificationsInterface = "org.freedesktop.Notifications";
constexpr int busCallTimeoutMilliseconds = 1000;
constexpr int writeBusyTimeoutMilliseconds = 1000;
// rec_id grows with every record, also after old ones are pruned.
const char *const schema = "CREATE TABLE IF NOT EXISTS app (app_id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
                           "CREATE TABLE IF NOT EXISTS record (rec_id INTEGER PRIMARY KEY AUTOINCREMENT, app_id INTEGER NOT NULL,"
                           " data BLOB, delivered_date REAL, request_last_date REAL, presented INTEGER, style INTEGER);";
// Fails to prepare when a table of that name has another shape.
const char *const columns[] = {"SELECT app_id, identifier FROM app LIMIT 0",
                               "SELECT rec_id, app_id, data, delivered_date, request_last_date, presented, style FROM record LIMIT 0"};
// Pages that pruning frees are given back to the file system at once
// (incremental auto-vacuum); the mode is stored in the file, and a file made
// without it changes over with one full vacuum.
const char *const incrementalVacuum = "PRAGMA auto_vacuum = INCREMENTAL";
constexpr int incrementalVacuumMode = 2;
// The files SQLite keeps beside a database.
const QStringList companionSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
const QString brokenSuffix = QStringLiteral(".broken");

// A private connection to the bus, closed and released with its owner.
struct Connection {
    DBusConnection *connection = nullptr;

    explicit Connection(const QByteArray &address)
    {
        DBusError error;
        dbus_error_init(&error);
        connection = dbus_connection_open_private(address.constData(), &error);
        if (connection && !dbus_bus_register(connection, &error)) {
            close();
        }
        if (dbus_error_is_set(&error)) {
            qCWarning(lcDBus, "Quib: the notification journal cannot reach the session bus (%s)", error.message);
            dbus_error_free(&error);
        }
    }
    ~Connection() { close(); }
    void close()
    {
        if (!connection)
            return;
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
};

// Sends `call` and waits for its reply; null on an error (logged when
// `purpose` is given).
DBusMessage *callAndWait(DBusConnection *connection, DBusMessage *call, const char *purpose = nullptr)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, busCallTimeoutMilliseconds, &error);
    dbus_message_unref(call);
    if (dbus_error_is_set(&error)) {
        if (purpose)
            qCWarning(lcDBus, "Quib: %s (%s)", purpose, error.message);
        dbus_error_free(&error);
    }
    return reply;
}

bool becomeMonitor(DBusConnection *connection)
{
    DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    DBusMessageIter arguments;
    DBusMessageIter rules;
    dbus_message_iter_init_append(call, &arguments);
    // The calls, and the server's answers, which give each notification its id.
    const char *const watched[] = {"type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
                                   "type='method_return',sender='org.freedesktop.Notifications'"};
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &rules);
    for (const char *rule : watched)
        dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule);
    dbus_message_iter_close_container(&arguments, &rules);
    const dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &flags);
    DBusMessage *reply = callAndWait(connection, call, "the session bus refuses the notification journal");
    if (!reply)
        return false;
    dbus_message_unref(reply);
    return true;
}

qint64 processOf(DBusConnection *connection, const char *sender)
{
    if (!connection || !sender)
        return 0;
    DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    dbus_message_append_args(call, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID);
    // The sender may be gone already: then its process is unknown.
    DBusMessage *reply = callAndWait(connection, call);
    if (!reply)
        return 0;
    dbus_uint32_t pid = 0;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID))
        pid = 0;
    dbus_message_unref(reply);
    return pid;
}

// At most the journal's bound of a string argument, cut at a character
// boundary: only what is kept is read, however long the text is.
QString readString(DBusMessageIter *iterator)
{
    if (dbus_message_iter_get_arg_type(iterator) != DBUS_TYPE_STRING)
        return {};
    const char *value = nullptr;
    dbus_message_iter_get_basic(iterator, &value);
    constexpr size_t bound = NotificationJournal::maximumTextBytes;
    size_t length = ::strnlen(value, bound + 1);
    if (length > bound) {
        // value[length] is the first byte left out: never keep part of its
        // character.
        length = bound;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xc0) == 0x80)
            --length;
    }
    return QString::fromUtf8(value, qsizetype(length));
}

QString keptText(const QString &text)
{
    return Text::prefixGraphemes(text, NotificationJournal::keptTextLength);
}

// The "desktop-entry" string of a Notify call's hints (a{sv}).
QString desktopEntryHint(DBusMessageIter *hints)
{
    if (dbus_message_iter_get_arg_type(hints) != DBUS_TYPE_ARRAY)
        return {};
    DBusMessageIter entries;
    dbus_message_iter_recurse(hints, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        if (readString(&entry) != u"desktop-entry" || !dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        DBusMessageIter value;
        dbus_message_iter_recurse(&entry, &value);
        return readString(&value);
    }
    return {};
}

// Reads the arguments of a Notify call (susssasa{sv}i); none when they
// have another shape.
std::optional<NotificationJournal::Call> readCall(DBusMessage *message)
{
    if (!dbus_message_has_signature(message, "susssasa{sv}i"))
        return std::nullopt;
    NotificationJournal::Call call;
    DBusMessageIter arguments;
    dbus_message_iter_init(message, &arguments);
    call.appName = readString(&arguments);
    dbus_message_iter_next(&arguments);
    dbus_uint32_t replacesId = 0;
    dbus_message_iter_get_basic(&arguments, &replacesId);
    call.replacesId = replacesId;
    dbus_message_iter_next(&arguments); // app_icon
    dbus_message_iter_next(&arguments);
    call.summary = keptText(readString(&arguments));
    dbus_message_iter_next(&arguments);
    call.body = keptText(NotificationJournal::plainText(readString(&arguments)));
    dbus_message_iter_next(&arguments); // actions
    dbus_message_iter_next(&arguments);
    call.desktopEntry = desktopEntryHint(&arguments);
    return call;
}

// A call on the bus: its sender and serial, which its answer names.
using CallKey = QByteArray;

CallKey callKey(const char *connection, dbus_uint32_t serial)
{
    return QByteArray(connection ? connection : "") + ' ' + QByteArray::number(serial);
}

// The result code of running `sql`; its message stays on the connection.
int execute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A file that no longer holds a notification database of ours: damaged, not
// a database, or with tables of another shape (the statements are fixed, so
// a plain SQL error means the file's tables changed).
bool isDamage(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

// The file was deleted or renamed since the connection opened it.
bool hasMoved(sqlite3 *db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

// The database holds other applications' words: only this user may read it.
// Takes the permissions of group and others off `path` when it has any (a
// link is left alone).
void restrictToOwner(const QString &path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode) || (status.st_mode & 077) == 0)
        return;
    if (::chmod(name.constData(), mode) != 0)
        qCWarning(lcAlerts, "Quib: the notification journal cannot restrict %s to its owner (%s)", name.constData(), std::strerror(errno));
}

} // namespace

struct NotificationJournal::Private {
    const Workspace &workspace;
    const QByteArray busAddress;
    const QString path;
    std::atomic<bool> stopping{false};
    std::atomic<bool> watching{false};
    // Wakes the bus thread, which otherwise sleeps until the bus has traffic.
    const int stopSignal = ::eventfd(0, EFD_CLOEXEC);
    // Lives on the main thread: the bus thread hands it each call.
    QObject receiver;
    QThread writerThread;
    // Lives on writerThread, as does the database connection.
    QObject *writer = new QObject;
    sqlite3 *db = nullptr;
    // The record of each call whose answer has not come, the newest last
    // (a call the server never answers is forgotten in time); the record of
    // each notification id the server gave. Both for the file open now.
    std::deque<std::pair<CallKey, qint64>> awaitingAnswer;
    QHash<quint32, qint64> records;
    // A failure was reported and nothing has been written since.
    mutable bool failing = false;
    std::thread busThread;

    Private(const Workspace &workspace, const QString &busAddress, const QString &path)
        : workspace(workspace)
        , busAddress(busAddress.toUtf8())
        , path(path)
    {
        writerThread.setObjectName(QStringLiteral("quib-journal-writer"));
        writer->moveToThread(&writerThread);
        writerThread.start();
        // The database exists from the start, so a reader can open it before
        // the first notification.
        QMetaObject::invokeMethod(writer, [this] { openDatabase(); }, Qt::QueuedConnection);
        busThread = std::thread([this] { watchBus(); });
    }

    ~Private()
    {
        stopping = true;
        const uint64_t one = 1;
        if (::write(stopSignal, &one, sizeof one) < 0)
            qCWarning(lcDBus, "Quib: could not wake the notification journal's bus thread");
        busThread.join();
        ::close(stopSignal);
        writerThread.quit();
        writerThread.wait();
        delete writer;
        sqlite3_close(db);
    }

    void watchBus()
    {
        Connection monitor(busAddress);
        // Monitors may not send; a second connection asks the bus who sent.
        Connection queries(busAddress);
        if (!monitor.connection || !becomeMonitor(monitor.connection))
            return;
        watching = true;
        qCInfo(lcDBus, "Quib: the notification journal follows the session bus");
        int busSocket = -1;
        if (stopSignal < 0 || !dbus_connection_get_unix_fd(monitor.connection, &busSocket))
            return;
        while (!stopping) {
            pollfd waits[] = {{busSocket, POLLIN, 0}, {stopSignal, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                break;
            if (stopping || !dbus_connection_read_write(monitor.connection, 0))
                break;
            while (DBusMessage *message = dbus_connection_pop_message(monitor.connection)) {
                // Both go through the main thread, so the writer learns a
                // call's id after its record.
                if (dbus_message_is_method_call(message, notificationsInterface, "Notify")) {
                    if (auto call = readCall(message)) {
                        call->processIdentifier = processOf(queries.connection, dbus_message_get_sender(message));
                        const CallKey key = callKey(dbus_message_get_sender(message), dbus_message_get_serial(message));
                        QMetaObject::invokeMethod(&receiver, [this, call = *call, key] { record(call, key); }, Qt::QueuedConnection);
                    }
                } else if (dbus_uint32_t id = 0; dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                           && dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
                    const CallKey key = callKey(dbus_message_get_destination(message), dbus_message_get_reply_serial(message));
                    QMetaObject::invokeMethod(
                        &receiver, [this, key, id] { QMetaObject::invokeMethod(writer, [this, key, id] { answered(key, id); }, Qt::QueuedConnection); },
                        Qt::QueuedConnection);
                }
                dbus_message_unref(message);
            }
        }
        watching = false;
        if (!stopping)
            qCWarning(lcDBus, "Quib: the notification journal lost the session bus; other applications' notifications stop");
    }

    // On the main thread: the sender's identity, then the write.
    void record(const Call &call, const CallKey &key)
    {
        const QString app = identifier(call, workspace);
        const QByteArray data = payload(call);
        const double delivered = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        QMetaObject::invokeMethod(
            writer, [this, app, data, delivered, key, replacesId = call.replacesId] { write(app, data, delivered, replacesId, key); },
            Qt::QueuedConnection);
    }

    // On the writer thread: the server gave the notification of the call
    // `key` its id.
    void answered(const CallKey &key, quint32 id)
    {
        const auto found = std::find_if(awaitingAnswer.begin(), awaitingAnswer.end(), [&](const auto &entry) { return entry.first == key; });
        if (found == awaitingAnswer.end())
            return;
        const qint64 recordID = found->second;
        awaitingAnswer.erase(found);
        records.insert(id, recordID);
        // Ids of pruned records only make new records of their updates.
        if (records.size() > 2 * keptRecords)
            records.removeIf([&](const auto &entry) { return entry.value() <= recordID - keptRecords; });
    }

    // Makes the database file with its tables in one step: a reader may open
    // the file as soon as it exists, and without the tables it would take
    // the file for no notification database.
    bool createDatabase() const
    {
        sqlite3 *memory = nullptr;
        sqlite3_open(":memory:", &memory);
        sqlite3_int64 size = 0;
        unsigned char *image = execute(memory, incrementalVacuum) == SQLITE_OK && execute(memory, schema) == SQLITE_OK
                                   ? sqlite3_serialize(memory, "main", &size, 0)
                                   : nullptr;
        sqlite3_close(memory);
        FileError error;
        const bool written = image && AtomicFile::write(path, QByteArray(reinterpret_cast<const char *>(image), qsizetype(size)), &error);
        sqlite3_free(image);
        if (!written)
            warn(QStringLiteral("cannot create %1 (%2)").arg(path, image ? error.description() : QStringLiteral("no database image")));
        return written;
    }

    // The folder is this user's alone, and so is every file of the database.
    void protectFiles() const
    {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(QFileInfo(folder).absolutePath());
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
        }
        restrictToOwner(folder, 0700);
        for (const QString &file : {path, path + brokenSuffix}) {
            restrictToOwner(file, 0600);
            for (const QString &suffix : companionSuffixes)
                restrictToOwner(file + suffix, 0600);
        }
    }

    enum class Opening { opened, damaged, failed };

    // Opens the file, made when missing, and checks its tables; a damaged
    // file is moved aside.
    Opening tryOpen()
    {
        protectFiles();
        if (!QFileInfo::exists(path) && !createDatabase())
            return Opening::failed;
        protectFiles();
        // Not created here: a file deleted meanwhile is made again, whole,
        // by the next attempt.
        QString reason;
        int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (result == SQLITE_OK) {
            sqlite3_busy_timeout(db, writeBusyTimeoutMilliseconds);
            if ((result = prepareTables(&reason)) == SQLITE_OK)
                return Opening::opened;
        }
        if (reason.isEmpty())
            reason = QString::fromUtf8(sqlite3_errmsg(db));
        closeDatabase();
        if (isDamage(result)) {
            moveAside(reason);
            return Opening::damaged;
        }
        warn(QStringLiteral("cannot open %1 (%2)").arg(path, reason));
        return Opening::failed;
    }

    // The tables exist with their columns, the file reads whole, and pruning
    // gives its pages back. The result code; `reason` is set when the file
    // reads but is not whole.
    int prepareTables(QString *reason)
    {
        if (const int result = execute(db, schema); result != SQLITE_OK)
            return result;
        for (const char *sql : columns) {
            sqlite3_stmt *statement = nullptr;
            const int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            sqlite3_finalize(statement);
            if (result != SQLITE_OK)
                return result;
        }
        sqlite3_stmt *check = nullptr;
        int result = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (result == SQLITE_OK && (result = sqlite3_step(check)) == SQLITE_ROW) {
            const QString verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
            result = verdict == u"ok" ? SQLITE_OK : SQLITE_CORRUPT;
            if (result != SQLITE_OK)
                *reason = verdict;
        }
        sqlite3_finalize(check);
        if (result != SQLITE_OK)
            return result;
        sqlite3_stmt *mode = nullptr;
        result = sqlite3_prepare_v2(db, "PRAGMA auto_vacuum", -1, &mode, nullptr);
        const bool incremental = result == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW && sqlite3_column_int(mode, 0) == incrementalVacuumMode;
        sqlite3_finalize(mode);
        if (result != SQLITE_OK || incremental)
            return result;
        if ((result = execute(db, incrementalVacuum)) != SQLITE_OK)
            return result;
        return execute(db, "VACUUM");
    }

    void closeDatabase()
    {
        sqlite3_close(db);
        db = nullptr;
        awaitingAnswer.clear();
        records.clear();
    }

    // A damaged file is kept once, with its companions, as
    // "notifications.db.broken", so that a new one can take its place.
    void moveAside(const QString &reason)
    {
        closeDatabase();
        const QString broken = path + brokenSuffix;
        for (const QString &suffix : QStringList{QString()} + companionSuffixes) {
            const QByteArray from = QFile::encodeName(path + suffix);
            const QByteArray to = QFile::encodeName(broken + suffix);
            // A companion of an older broken file must not pair with this one.
            if (::rename(from.constData(), to.constData()) != 0 && errno == ENOENT)
                ::unlink(to.constData());
        }
        protectFiles();
        qCWarning(lcAlerts, "Quib: the notification journal's database is damaged (%s); it is kept as %s and a new one is made", qPrintable(reason),
                  qPrintable(broken));
    }

    // An open connection to the file now at `path`: one that was deleted or
    // replaced underneath is opened again, and a damaged one moved aside
    // for a new one.
    bool openDatabase()
    {
        if (db && !hasMoved(db))
            return true;
        closeDatabase();
        const Opening opening = tryOpen();
        return opening == Opening::opened || (opening == Opening::damaged && tryOpen() == Opening::opened);
    }

    // One warning while a failure lasts, not one per notification.
    void warn(const QString &message) const
    {
        if (!failing)
            qCWarning(lcAlerts, "Quib: the notification journal %s", qPrintable(message));
        failing = true;
    }

    void write(const QString &app, const QByteArray &data, double delivered, quint32 replacesId, const CallKey &key)
    {
        // A write that finds the file damaged moves it aside and tries once
        // more on the new one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!openDatabase())
                return;
            QString reason;
            qint64 recordID = records.value(replacesId);
            const int result = store(app, data, delivered, &recordID, &reason);
            if (result == SQLITE_OK) {
                failing = false;
                constexpr size_t remembered = 64;
                awaitingAnswer.emplace_back(key, recordID);
                if (awaitingAnswer.size() > remembered)
                    awaitingAnswer.pop_front();
                return;
            }
            if (!isDamage(result)) {
                warn(QStringLiteral("cannot write its database (%1)").arg(reason));
                return;
            }
            moveAside(reason);
        }
    }

    // The record (an update of `recordID` when it is set and still kept, else
    // a new one, whose id it becomes) and the pruning in one transaction;
    // the result code, and the reason of a failure.
    int store(const QString &app, const QByteArray &data, double delivered, qint64 *recordID, QString *reason)
    {
        int result = execute(db, "BEGIN IMMEDIATE");
        if (result != SQLITE_OK)
            return result;
        if (*recordID)
            result = run("UPDATE record SET data = ?2, request_last_date = ?3 WHERE rec_id = ?5;", app, data, delivered, *recordID);
        if (result == SQLITE_OK && (!*recordID || sqlite3_changes(db) == 0)) {
            result = run("INSERT OR IGNORE INTO app (identifier) VALUES (?1);"
                         "INSERT INTO record (app_id, data, delivered_date, request_last_date, presented, style)"
                         " SELECT app_id, ?2, ?3, ?3, 1, 1 FROM app WHERE identifier = ?1;",
                         app, data, delivered, 0);
            *recordID = sqlite3_last_insert_rowid(db);
            if (result == SQLITE_OK)
                result = run("DELETE FROM record WHERE rec_id <= ?5 - ?4;"
                             "DELETE FROM app WHERE app_id NOT IN (SELECT app_id FROM record);"
                             "PRAGMA incremental_vacuum;",
                             app, data, delivered, *recordID);
        }
        if (result == SQLITE_OK)
            result = execute(db, "COMMIT");
        if (result != SQLITE_OK) {
            *reason = QString::fromUtf8(sqlite3_errmsg(db));
            execute(db, "ROLLBACK");
        }
        return result;
    }

    // Runs the statements of `sql` in turn; they share their parameters.
    int run(const char *sql, const QString &app, const QByteArray &data, double delivered, qint64 recordID)
    {
        int result = SQLITE_OK;
        const QByteArray identifier = app.toUtf8();
        for (const char *next = sql; result == SQLITE_OK && *next;) {
            sqlite3_stmt *statement = nullptr;
            result = sqlite3_prepare_v2(db, next, -1, &statement, &next);
            if (result != SQLITE_OK || !statement)
                break;
            // A numbered parameter ?N has the index N.
            for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
                switch (index) {
                case 1: sqlite3_bind_text(statement, index, identifier.constData(), int(identifier.size()), SQLITE_TRANSIENT); break;
                case 2: sqlite3_bind_blob(statement, index, data.constData(), int(data.size()), SQLITE_TRANSIENT); break;
                case 3: sqlite3_bind_double(statement, index, delivered); break;
                case 4: sqlite3_bind_int(statement, index, keptRecords); break;
                case 5: sqlite3_bind_int64(statement, index, recordID); break;
                }
            }
            while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            result = result == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
            sqlite3_finalize(statement);
        }
        return result;
    }
};

NotificationJournal::NotificationJournal(const Workspace &workspace, const QString &busAddress, const QString &path)
    : d(std::make_unique<Private>(workspace, busAddress, path))
{
}

NotificationJournal::~NotificationJournal() = default;

bool NotificationJournal::isWatching() const
{
    return d->watching;
}

QString NotificationJournal::identifier(const Call &call, const Workspace &workspace)
{
    // Both names are the sender's to choose: a hint that cannot be an
    // entry's id ("../../tmp/x", kilobytes long) names nothing.
    const QString hinted = call.desktopEntry.endsWith(u".desktop") ? call.desktopEntry.chopped(8) : call.desktopEntry;
    if (LinuxProcessTable::isEntryIdentifier(hinted.toStdString()))
        return hinted;
    if (!call.appName.isEmpty() && workspace.urlForApplication(call.appName))
        return call.appName;
    if (const auto application = workspace.runningApplication(call.processIdentifier))
        return application->bundleIdentifier;
    return keptText(call.appName);
}

QByteArray NotificationJournal::payload(const Call &call)
{
    plist_t request = plist_new_dict();
    plist_dict_set_item(request, "titl", plist_new_string(call.summary.toUtf8().constData()));
    plist_dict_set_item(request, "body", plist_new_string(call.body.toUtf8().constData()));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "req", request);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    const QByteArray data(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return data;
}

QString NotificationJournal::plainText(const QString &body)
{
    // The tags the notification protocol allows, with their attributes
    // (quoted values may hold '>'); other text between angle brackets is
    // the body's own. A tag never spans another '<', and what it matched is
    // never tried again, so a hostile body costs little.
    static const QRegularExpression tags(QStringLiteral(R"(</?(?:b|i|u|a|img)(?:\s(?:[^<>"']|"[^"]*"|'[^']*')*+)?/?\s*>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entities(QStringLiteral("&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6}));"));
    static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")}, {QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")}, {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")}};
    const QString text = QString(body).remove(tags);
    QString plain;
    qsizetype copied = 0;
    for (auto match = entities.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch entity = match.next();
        QString character = named.value(entity.captured(1));
        if (character.isEmpty()) {
            const bool decimal = entity.hasCaptured(2);
            const uint code = (decimal ? entity.captured(2) : entity.captured(3)).toUInt(nullptr, decimal ? 10 : 16);
            // Not a character (nothing, a surrogate, past Unicode): left as written.
            if (const char32_t decoded = code; code > 0 && code <= QChar::LastValidCodePoint && !QChar::isSurrogate(code))
                character = QString::fromUcs4(&decoded, 1);
        }
        if (character.isEmpty())
            continue;
        plain += QStringView(text).mid(copied, entity.capturedStart() - copied);
        plain += character;
        copied = entity.capturedEnd();
    }
    plain += QStringView(text).mid(copied);
    return plain;
}
