#include "Platform/Linux/Notifications/NotificationStore.h"

#include "Platform/Linux/Notifications/NotificationJournal.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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

NotificationStore::NotificationStore(QString path)
    : m_path(std::move(path))
{
}

NotificationStore::~NotificationStore()
{
    sqlite3_close(m_db);
}

// The server gave the notification of the call
// `key` its id.
void NotificationStore::answered(const CallKey &key, quint32 id)
{
    const auto found = std::find_if(m_awaitingAnswer.begin(), m_awaitingAnswer.end(), [&](const auto &entry) { return entry.first == key; });
    if (found == m_awaitingAnswer.end())
        return;
    const qint64 recordID = found->second;
    m_awaitingAnswer.erase(found);
    m_records.insert(id, recordID);
    // Ids of pruned records only make new records of their updates.
    if (m_records.size() > 2 * NotificationJournal::keptRecords)
        m_records.removeIf([&](const auto &entry) { return entry.value() <= recordID - NotificationJournal::keptRecords; });
}

// Makes the database file with its tables in one step: a reader may open
// the file as soon as it exists, and without the tables it would take
// the file for no notification database.
bool NotificationStore::createDatabase() const
{
    sqlite3 *memory = nullptr;
    sqlite3_open(":memory:", &memory);
    sqlite3_int64 size = 0;
    unsigned char *image = execute(memory, incrementalVacuum) == SQLITE_OK && execute(memory, schema) == SQLITE_OK
                               ? sqlite3_serialize(memory, "main", &size, 0)
                               : nullptr;
    sqlite3_close(memory);
    FileError error;
    const bool written = image && AtomicFile::write(m_path, QByteArray(reinterpret_cast<const char *>(image), qsizetype(size)), &error);
    sqlite3_free(image);
    if (!written)
        warn(QStringLiteral("cannot create %1 (%2)").arg(m_path, image ? error.description() : QStringLiteral("no database image")));
    return written;
}

// The folder is this user's alone, and so is every file of the database.
void NotificationStore::protectFiles() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    restrictToOwner(folder, 0700);
    for (const QString &file : {m_path, m_path + brokenSuffix}) {
        restrictToOwner(file, 0600);
        for (const QString &suffix : companionSuffixes)
            restrictToOwner(file + suffix, 0600);
    }
}

// Opens the file, made when missing, and checks its tables; a damaged
// file is moved aside.
NotificationStore::Opening NotificationStore::tryOpen()
{
    protectFiles();
    if (!QFileInfo::exists(m_path) && !createDatabase())
        return Opening::failed;
    protectFiles();
    // Not created here: a file deleted meanwhile is made again, whole,
    // by the next attempt.
    QString reason;
    int result = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(m_db, writeBusyTimeoutMilliseconds);
        if ((result = prepareTables(&reason)) == SQLITE_OK)
            return Opening::opened;
    }
    if (reason.isEmpty())
        reason = QString::fromUtf8(sqlite3_errmsg(m_db));
    close();
    if (isDamage(result)) {
        moveAside(reason);
        return Opening::damaged;
    }
    warn(QStringLiteral("cannot open %1 (%2)").arg(m_path, reason));
    return Opening::failed;
}

// The tables exist with their columns, the file reads whole, and pruning
// gives its pages back. The result code; `reason` is set when the file
// reads but is not whole.
int NotificationStore::prepareTables(QString *reason)
{
    if (const int result = execute(m_db, schema); result != SQLITE_OK)
        return result;
    for (const char *sql : columns) {
        sqlite3_stmt *statement = nullptr;
        const int result = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        sqlite3_finalize(statement);
        if (result != SQLITE_OK)
            return result;
    }
    sqlite3_stmt *check = nullptr;
    int result = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &check, nullptr);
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
    result = sqlite3_prepare_v2(m_db, "PRAGMA auto_vacuum", -1, &mode, nullptr);
    const bool incremental = result == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW && sqlite3_column_int(mode, 0) == incrementalVacuumMode;
    sqlite3_finalize(mode);
    if (result != SQLITE_OK || incremental)
        return result;
    if ((result = execute(m_db, incrementalVacuum)) != SQLITE_OK)
        return result;
    return execute(m_db, "VACUUM");
}

void NotificationStore::close()
{
    sqlite3_close(m_db);
    m_db = nullptr;
    m_awaitingAnswer.clear();
    m_records.clear();
}

// A damaged file is kept once, with its companions, as
// "notifications.db.broken", so that a new one can take its place.
void NotificationStore::moveAside(const QString &reason)
{
    close();
    const QString broken = m_path + brokenSuffix;
    for (const QString &suffix : QStringList{QString()} + companionSuffixes) {
        const QByteArray from = QFile::encodeName(m_path + suffix);
        const QByteArray to = QFile::encodeName(broken + suffix);
        // A companion of an older broken file must not pair with this one.
        if (::rename(from.constData(), to.constData()) != 0 && errno == ENOENT)
            ::unlink(to.constData());
    }
    protectFiles();
    qCWarning(lcAlerts, "Quib: the notification journal's database is damaged (%s); it is kept as %s and a new one is made", qPrintable(reason),
              qPrintable(broken));
}

// An open connection to the file now at the path: one that was deleted or
// replaced underneath is opened again, and a damaged one moved aside
// for a new one.
bool NotificationStore::open()
{
    if (m_db && !hasMoved(m_db))
        return true;
    close();
    const Opening opening = tryOpen();
    return opening == Opening::opened || (opening == Opening::damaged && tryOpen() == Opening::opened);
}

// One warning while a failure lasts, not one per notification.
void NotificationStore::warn(const QString &message) const
{
    if (!m_failing)
        qCWarning(lcAlerts, "Quib: the notification journal %s", qPrintable(message));
    m_failing = true;
}

bool NotificationStore::write(const QString &app, const QByteArray &data, double delivered, quint32 replacesId, const CallKey &key)
{
    // A write that finds the file damaged moves it aside and tries once
    // more on the new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open())
            return false;
        QString reason;
        qint64 recordID = m_records.value(replacesId);
        const int result = store(app, data, delivered, &recordID, &reason);
        if (result == SQLITE_OK) {
            m_failing = false;
            constexpr size_t remembered = 64;
            m_awaitingAnswer.emplace_back(key, recordID);
            if (m_awaitingAnswer.size() > remembered)
                m_awaitingAnswer.pop_front();
            return true;
        }
        if (!isDamage(result)) {
            warn(QStringLiteral("cannot write its database (%1)").arg(reason));
            return false;
        }
        moveAside(reason);
    }
    return false;
}

// The record (an update of `recordID` when it is set and still kept, else
// a new one, whose id it becomes) and the pruning in one transaction;
// the result code, and the reason of a failure.
int NotificationStore::store(const QString &app, const QByteArray &data, double delivered, qint64 *recordID, QString *reason)
{
    int result = execute(m_db, "BEGIN IMMEDIATE");
    if (result != SQLITE_OK)
        return result;
    if (*recordID)
        result = run("UPDATE record SET data = ?2, request_last_date = ?3 WHERE rec_id = ?5;", app, data, delivered, *recordID);
    if (result == SQLITE_OK && (!*recordID || sqlite3_changes(m_db) == 0)) {
        result = run("INSERT OR IGNORE INTO app (identifier) VALUES (?1);"
                     "INSERT INTO record (app_id, data, delivered_date, request_last_date, presented, style)"
                     " SELECT app_id, ?2, ?3, ?3, 1, 1 FROM app WHERE identifier = ?1;",
                     app, data, delivered, 0);
        *recordID = sqlite3_last_insert_rowid(m_db);
        if (result == SQLITE_OK)
            result = run("DELETE FROM record WHERE rec_id <= ?5 - ?4;"
                         "DELETE FROM app WHERE app_id NOT IN (SELECT app_id FROM record);"
                         "PRAGMA incremental_vacuum;",
                         app, data, delivered, *recordID);
    }
    if (result == SQLITE_OK)
        result = execute(m_db, "COMMIT");
    if (result != SQLITE_OK) {
        *reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        execute(m_db, "ROLLBACK");
    }
    return result;
}

// Runs the statements of `sql` in turn; they share their parameters.
int NotificationStore::run(const char *sql, const QString &app, const QByteArray &data, double delivered, qint64 recordID)
{
    int result = SQLITE_OK;
    const QByteArray identifier = app.toUtf8();
    for (const char *next = sql; result == SQLITE_OK && *next;) {
        sqlite3_stmt *statement = nullptr;
        result = sqlite3_prepare_v2(m_db, next, -1, &statement, &next);
        if (result != SQLITE_OK || !statement)
            break;
        // A numbered parameter ?N has the index N.
        for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
            switch (index) {
            case 1: sqlite3_bind_text(statement, index, identifier.constData(), int(identifier.size()), SQLITE_TRANSIENT); break;
            case 2: sqlite3_bind_blob(statement, index, data.constData(), int(data.size()), SQLITE_TRANSIENT); break;
            case 3: sqlite3_bind_double(statement, index, delivered); break;
            case 4: sqlite3_bind_int(statement, index, NotificationJournal::keptRecords); break;
            case 5: sqlite3_bind_int64(statement, index, recordID); break;
            }
        }
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        result = result == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
        sqlite3_finalize(statement);
    }
    return result;
}
