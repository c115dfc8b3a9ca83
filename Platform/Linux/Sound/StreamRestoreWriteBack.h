#pragma once

#include "Platform/Linux/Sound/RestoreWriteBackRule.h"
#include "Platform/Linux/Sound/StreamScaling.h"
#include "Platform/Linux/Sound/StreamVolumeRecord.h"
#include "Support/Delay.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <pulse/context.h>
#include <pulse/ext-stream-restore.h>

#include <deque>
#include <functional>

class PulseConnection;
class PulseRequests;
class RestoreKeyStreams;
class Scheduler;

// What Quib knows of the sound server's memory of stream volumes (a key per
// media role or application: the own level and the scaled levels Quib
// wrote), and the write-back of the own level into that memory with the
// stream-restore extension, as RestoreWriteBackRule decides, and on
// pipewire-pulse through a stream of the key's as well (RestoreKeyStreams:
// WirePlumber's own memory takes nothing else). A write-back reads the
// server's entries first, to keep what else it remembers. Main thread only.
class StreamRestoreWriteBack {
public:
    // `isScaled`: a stream under the key is scaled now. `levelsChanged`:
    // what is to go on record changed.
    StreamRestoreWriteBack(Scheduler &scheduler, PulseConnection &connection, PulseRequests &requests, RestoreKeyStreams &keyStreams,
                           std::function<bool(const QByteArray &key)> isScaled, std::function<void()> levelsChanged);
    StreamRestoreWriteBack(const StreamRestoreWriteBack &) = delete;
    StreamRestoreWriteBack &operator=(const StreamRestoreWriteBack &) = delete;

    // On a ready context: the changes of the server's memory. A server
    // without the extension fails it.
    void subscribe(pa_context *context);
    void setServer(RestoreWriteBackRule::Server server) { m_server = server; }
    // The connection is about to go: its reads and writes are dropped.
    void reset();

    // `key` met `occasion`.
    void handle(RestoreWriteBackRule::Occasion occasion, const QByteArray &key);
    // Every key known met `occasion`.
    void handleAll(RestoreWriteBackRule::Occasion occasion);

    // The server's memory under `key`; null when Quib knows none.
    const StreamScaling::RememberedLevel *level(const QByteArray &key) const;
    // The application's own level under `key`; an empty level, or one that
    // does not fit `channelMap`, is nobody's own.
    void rememberOwn(const QByteArray &key, const pa_cvolume &own, const pa_channel_map &channelMap, bool isMuted);
    // A scaled level written to a stream under `key`; true when that
    // changes what is on record.
    bool rememberWritten(const QByteArray &key, const pa_cvolume &written);
    // The keys still to be written back, for the record, and back from it.
    QList<RememberedLevelEntry> recordEntries() const;
    void restoreFromRecord(const QList<RememberedLevelEntry> &entries);

private:
    // `isForced`: written whatever the server lists under the key.
    void writeBack(const QByteArray &key, bool isForced);
    void writeEntriesBack();
    void writtenBack(const QList<QByteArray> &keys);
    static void onRestoreEntry(pa_context *, const pa_ext_stream_restore_info *info, int eol, void *userdata);
    static void onRestoreChanged(pa_context *, void *userdata);
    static void onWrittenBack(pa_context *context, int success, void *userdata);

    PulseConnection &m_connection;
    PulseRequests &m_requests;
    RestoreKeyStreams &m_keyStreams;
    std::function<bool(const QByteArray &)> m_isScaled;
    std::function<void()> m_levelsChanged;
    RestoreWriteBackRule::Server m_server = RestoreWriteBackRule::Server::pulseAudio;
    // By restore key.
    QHash<QByteArray, StreamScaling::RememberedLevel> m_levels;
    // Keys whose own level is to be written back once the server's entries
    // have been read, and those of them written whatever it lists.
    QSet<QByteArray> m_keysToWriteBack;
    QSet<QByteArray> m_keysToForce;
    bool m_isReadPending = false;
    // What the server remembers under the keys to write back.
    QHash<QByteArray, RestoreWriteBackRule::Listed> m_listed;
    // The keys of each write-back not answered yet, oldest first.
    std::deque<QList<QByteArray>> m_writesBack;
    Delay m_writeBackAgain;
    QSet<QByteArray> m_keysToWriteBackAgain;
};
