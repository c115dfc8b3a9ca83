#pragma once

#include "Platform/AudioSystem.h"
#include "Platform/Linux/Sound/StreamScaling.h"
#include "Platform/Linux/Sound/StreamVolumeRecord.h"
#include "Support/Delay.h"
#include "Support/FileError.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

class PulseConnection;
class PulseRequests;
class PulseServerMirror;
class PulseStreamTap;
class Scheduler;
class StreamRestoreWriteBack;

// The taps' scaling of playback streams at the server: each stream of a
// tapped process carries its own level times the tap's factor
// (StreamScaling decides the level). Which streams it has scaled is kept in
// a record file, so that the next start can give back their own volume to
// streams a crash left scaled: a stream is scaled only once the record that
// undoes it is on disk. Main thread only.
class PulseTapScaling {
public:
    // `recordRead`: the record has been read and acted on.
    // `recordFailureChanged`: recordFailure() changed.
    PulseTapScaling(Scheduler &scheduler, const QString &recordPath, PulseConnection &connection, PulseServerMirror &mirror, PulseRequests &requests,
                    StreamRestoreWriteBack &writeBack, std::function<void()> recordRead, std::function<void()> recordFailureChanged);
    PulseTapScaling(const PulseTapScaling &) = delete;
    PulseTapScaling &operator=(const PulseTapScaling &) = delete;

    // Reads the record of streams a crash left scaled.
    void readRecord();
    bool isRecordRead() const { return m_isRecordRead; }
    // Why the levels that wait for the record are not written.
    std::optional<FileError> recordFailure() const { return m_recordFailure; }

    void tapStarted(PulseStreamTap *tap);
    void tapChanged(PulseStreamTap *tap);
    void tapEnded(PulseStreamTap *tap);
    // Brings the streams of the taps ended meanwhile in line now.
    void finishEndedTaps();

    // Brings the volume of playback stream `index` in line with the taps.
    void syncStream(uint32_t index);
    void syncAll();
    // Stream `index` is no longer scaled (it ended, or plays at its own
    // level again).
    void unscale(uint32_t index);
    // The server has answered Quib's writes to stream `index`.
    void streamSettled(uint32_t index);
    // A stream under `key` is scaled.
    bool isScaled(const QByteArray &key) const;
    // Streams left scaled get their own volume back when they still carry
    // exactly what was written; one changed since is left alone.
    void restoreLeftovers();
    // The connection is gone: streams scaled on it are restored at the next
    // one if they still carry what was written (the record keeps them
    // meanwhile).
    void forget();
    // Streams left scaled stay on record until they are restored, and
    // applications until the server has their own level back.
    void saveRecord();

private:
    // A playback stream that a tap scales. A level is written to the stream
    // only once the record on disk can undo it: a crash, or a full disk,
    // never leaves a stream scaled with nothing to give its own level back.
    struct ScaledStream {
        qint64 processIdentifier = 0;
        QByteArray restoreKey;
        // What the stream carries; none while Quib has written nothing to it.
        std::optional<StreamScaling::Scale> scale;
        // What it is to carry, written once the record holds it.
        StreamScaling::Scale target;
        bool isTargetOnRecord = false;
        // The number of the record write that holds `target`; 0 before any.
        quint64 targetRecord = 0;
    };

    std::optional<pa_volume_t> factorFor(qint64 process) const;
    void writeStreamVolume(uint32_t index, const pa_cvolume &volume);
    void giveOwnToUnscaled();
    void syncStreamsOf(const PulseStreamTap *tap);
    QList<ScaledStreamEntry> scaledEntries() const;
    void recordWritten(quint64 number, const std::optional<FileError> &failure);
    void setRecordFailure(const std::optional<FileError> &failure);

    Scheduler &m_scheduler;
    PulseConnection &m_connection;
    PulseServerMirror &m_mirror;
    PulseRequests &m_requests;
    StreamRestoreWriteBack &m_writeBack;
    std::function<void()> m_recordRead;
    std::function<void()> m_recordFailureChanged;
    // Live taps, oldest first; the newest covering a process decides.
    QList<PulseStreamTap *> m_taps;
    // The processes of taps ended since the last turn, whose streams are
    // still to be brought in line.
    QList<AudioObjectID> m_endedTapProcesses;
    bool m_isEndedTapSyncPosted = false;
    QMap<uint32_t, ScaledStream> m_scaled;
    // Streams scaled before a crash or a lost connection, restored before
    // the connection reports ready.
    QList<ScaledStreamEntry> m_leftScaled;
    bool m_isRecordRead = false;
    StreamVolumeRecord m_record;
    // Writes the record again after the disk refused it while a level
    // waits for it.
    Delay m_recordRetry;
    std::optional<FileError> m_recordFailure;
    Delay m_unscaledCheck;
    // Declared last, destroyed first: nothing of the record's worker, nor a
    // posted pass, reaches a scaling that is going.
    QObject m_context;
};
