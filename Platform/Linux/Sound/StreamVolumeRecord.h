#pragma once

#include "Support/FileError.h"

#include "Support/Worker.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// A playback stream whose volume Quib changed: enough to give the stream its
// own volume back if Quib ends without doing so.
struct ScaledStreamEntry {
    quint32 index = 0;
    qint64 processIdentifier = 0;
    // Per channel, in the sound server's raw volume units.
    QList<quint32> written;
    QList<quint32> own;

    bool operator==(const ScaledStreamEntry &) const = default;
};

// What the sound server may remember of an application's stream volume
// because Quib scaled its streams (servers keep each application's last
// stream volume under a key of their own): the application's own level, to
// give back to the server's memory, and the scaled levels Quib wrote, which
// the server may hand to the application's next stream.
struct RememberedLevelEntry {
    // The server's key, such as "sink-input-by-application-name:Player".
    QByteArray key;
    // As the server prints it, such as "front-left,front-right".
    QByteArray channelMap;
    QList<quint32> own;
    bool isMuted = false;
    QList<QList<quint32>> written;

    bool operator==(const RememberedLevelEntry &) const = default;
};

// The file that lists the streams Quib has scaled, so that the next start can
// undo what a crash left behind. Reads and writes run on a thread of their
// own (a write syncs the file to disk); writes are coalesced: while one runs,
// only the latest of the writes asked for meanwhile follows it. An empty
// record is no file. Each write is numbered, and the owner hears which
// number is on disk, so that it changes a volume only once the record that
// can undo the change is safe.
class StreamVolumeRecord {
public:
    struct Contents {
        QList<ScaledStreamEntry> streams;
        QList<RememberedLevelEntry> applications;

        bool isEmpty() const { return streams.isEmpty() && applications.isEmpty(); }
        bool operator==(const Contents &) const = default;
    };

    explicit StreamVolumeRecord(QString path);
    // Finishes the writes asked for.
    ~StreamVolumeRecord();
    StreamVolumeRecord(const StreamVolumeRecord &) = delete;
    StreamVolumeRecord &operator=(const StreamVolumeRecord &) = delete;

    // "quib/stream-volumes.json" in the user's data folder.
    static QString pathIn(const QString &dataFolder);

    // Reads the file off the main thread and hands its entries to `done`
    // on the record's thread (nothing when `context` is gone by then). A
    // missing or unreadable file gives none.
    void read(QObject *context, std::function<void(Contents)> done);
    // Called on the record's thread after each write with its number and,
    // unless the record is on disk as asked, why not (a failed write leaves
    // the file as it was), while `context` lives.
    void onWritten(QObject *context, std::function<void(quint64 number, const std::optional<FileError> &failure)> written);
    // The write's number: every write has a greater one than those before.
    quint64 write(Contents contents);
    // Waits until every write asked for has ended.
    void finish();

    QString path() const { return m_path; }

    static QByteArray serialize(const Contents &contents);
    // None when `contents` is no record at all; entries that are not whole
    // (a missing field, a volume the server would refuse) are left out.
    // Own levels, and the scaled levels of applications, are read evened
    // (StreamScaling::evened()).
    static std::optional<Contents> parse(const QByteArray &contents);

private:
    // On the writer thread: puts `entries` on disk; why not when it fails.
    std::optional<FileError> writeEntries(const Contents &entries);

    QString m_path;
    quint64 m_number = 0;
    // Set before the first write.
    QPointer<QObject> m_writtenContext;
    std::function<void(quint64, const std::optional<FileError> &)> m_written;
    Worker m_thread{QStringLiteral("quib.audio.record")};
};
