#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>
#include <utility>

struct sqlite3;

// The notification database (tables `app` and `record`), written by the
// journal: it keeps the newest NotificationJournal::keptRecords records.
// The file is made with its tables in one step, so that a reader may open it
// the moment it appears. The database and its folder are readable by this
// user alone. A file found damaged (not a database, truncated, tables of
// another shape) is moved aside as "notifications.db.broken" and a new one
// made; one deleted or replaced meanwhile is opened again at the next
// write. Not thread-safe: one thread at a time, the journal's writer.
class NotificationStore {
public:
    // A call on the bus, which its answer names.
    using CallKey = QByteArray;

    explicit NotificationStore(QString path);
    ~NotificationStore();
    NotificationStore(const NotificationStore &) = delete;
    NotificationStore &operator=(const NotificationStore &) = delete;

    // An open connection to the file now at the path, made when missing.
    [[nodiscard]] bool open();
    // Records the call `key` from `app`: an update of the record of the
    // notification `replacesId` while it is kept, else a new record. True
    // when the record is committed.
    [[nodiscard]] bool write(const QString &app, const QByteArray &data, double delivered, quint32 replacesId, const CallKey &key);
    // The server gave the notification of the call `key` its id.
    void answered(const CallKey &key, quint32 id);

private:
    enum class Opening { opened, damaged, failed };

    bool createDatabase() const;
    void protectFiles() const;
    Opening tryOpen();
    int prepareTables(QString *reason);
    void close();
    void moveAside(const QString &reason);
    void warn(const QString &message) const;
    int store(const QString &app, const QByteArray &data, double delivered, qint64 *recordID, QString *reason);
    int run(const char *sql, const QString &app, const QByteArray &data, double delivered, qint64 recordID);

    const QString m_path;
    sqlite3 *m_db = nullptr;
    // The record of each call whose answer has not come, the newest last
    // (a call the server never answers is forgotten in time); the record of
    // each notification id the server gave. Both for the file open now.
    std::deque<std::pair<CallKey, qint64>> m_awaitingAnswer;
    QHash<quint32, qint64> m_records;
    // A failure was reported and nothing has been written since.
    mutable bool m_failing = false;
};
