#include "Platform/Linux/Sound/PulseTapScaling.h"

#include "Platform/Linux/Sound/PulseConnection.h"
#include "Platform/Linux/Sound/PulseRequests.h"
#include "Platform/Linux/Sound/PulseServerMirror.h"
#include "Platform/Linux/Sound/PulseStreamTap.h"
#include "Platform/Linux/Sound/StreamRestoreWriteBack.h"
#include "Support/Log.h"
#include "Support/Scheduler.h"

#include <QMetaObject>

#include <pulse/error.h>
#include <pulse/introspect.h>

#include <algorithm>
#include <utility>

namespace {

using RestoreWriteBackRule::Occasion;
using StreamScaling::levelsOf;
using StreamScaling::volumeOf;

// A change that arrives this soon after a stream appeared is the server
// restoring the application's remembered level (WirePlumber does it a
// moment after the stream is announced), not a user's.
constexpr double restoreSeconds = 1.0;

// How long a new stream waits for a tap to take it over before it is taken
// for another application's.
constexpr double tapSettleSeconds = 0.3;

// How long a record the disk refused waits before it is written again.
constexpr double recordRetrySeconds = 30.0;

// A stream may end just before its volume is written: no warning for that.
void noteStreamRefusal(pa_context *context, int success, void *)
{
    if (!success)
        qCDebug(lcAudio, "the audio server refused a stream volume: %s", pa_strerror(pa_context_errno(context)));
}

} // namespace

PulseTapScaling::PulseTapScaling(Scheduler &scheduler, const QString &recordPath, PulseConnection &connection, PulseServerMirror &mirror,
                                 PulseRequests &requests, StreamRestoreWriteBack &writeBack, std::function<void()> recordRead,
                                 std::function<void()> recordFailureChanged)
    : m_scheduler(scheduler)
    , m_connection(connection)
    , m_mirror(mirror)
    , m_requests(requests)
    , m_writeBack(writeBack)
    , m_recordRead(std::move(recordRead))
    , m_recordFailureChanged(std::move(recordFailureChanged))
    , m_record(recordPath)
    , m_recordRetry(scheduler)
    , m_unscaledCheck(scheduler)
{
}

void PulseTapScaling::readRecord()
{
    m_record.onWritten(&m_context, [this](quint64 number, const std::optional<FileError> &failure) { recordWritten(number, failure); });
    m_record.read(&m_context, [this](const StreamVolumeRecord::Contents &contents) {
        m_leftScaled.append(contents.streams);
        m_writeBack.restoreFromRecord(contents.applications);
        m_isRecordRead = true;
        m_recordRead();
    });
}

void PulseTapScaling::tapStarted(PulseStreamTap *tap)
{
    m_taps.append(tap);
    syncStreamsOf(tap);
}

void PulseTapScaling::tapChanged(PulseStreamTap *tap)
{
    syncStreamsOf(tap);
}

void PulseTapScaling::tapEnded(PulseStreamTap *tap)
{
    m_taps.removeOne(tap);
    // A tap replaced by another at once (the mixer rebuilds a tap when the
    // application's processes change) hands its streams over without a
    // pass at their own level: they are brought in line a turn later.
    m_endedTapProcesses += tap->processes();
    if (!std::exchange(m_isEndedTapSyncPosted, true))
        QMetaObject::invokeMethod(&m_context, [this] { finishEndedTaps(); }, Qt::QueuedConnection);
}

void PulseTapScaling::finishEndedTaps()
{
    if (!std::exchange(m_isEndedTapSyncPosted, false))
        return;
    const QList<AudioObjectID> processes = std::exchange(m_endedTapProcesses, {});
    const auto &playback = m_mirror.playback();
    for (const uint32_t index : playback.keys()) {
        const auto stream = playback.constFind(index);
        if (stream != playback.constEnd() && stream->stream.processIdentifier > 0
            && processes.contains(AudioObjectID(stream->stream.processIdentifier)))
            syncStream(index);
    }
}

void PulseTapScaling::syncStreamsOf(const PulseStreamTap *tap)
{
    const auto &playback = m_mirror.playback();
    for (auto it = playback.constBegin(); it != playback.constEnd(); ++it) {
        if (tap->covers(it->stream.processIdentifier))
            syncStream(it.key());
    }
}

void PulseTapScaling::syncAll()
{
    for (uint32_t index : m_mirror.playback().keys())
        syncStream(index);
}

// The factor of the newest tap on `process`; none when no tap changes it.
std::optional<pa_volume_t> PulseTapScaling::factorFor(qint64 process) const
{
    for (auto it = m_taps.crbegin(); it != m_taps.crend(); ++it) {
        if ((*it)->covers(process)) {
            const pa_volume_t factor = pa_sw_volume_from_linear(double((*it)->gain()));
            return factor == PA_VOLUME_NORM ? std::nullopt : std::optional(factor);
        }
    }
    return std::nullopt;
}

void PulseTapScaling::writeStreamVolume(uint32_t index, const pa_cvolume &volume)
{
    m_requests.track(pa_context_set_sink_input_volume(m_connection.context(), index, &volume, &noteStreamRefusal, nullptr), index);
}

// While a write to a stream is unanswered, its reported volume may predate
// the write: it is brought in line once the server has answered.
void PulseTapScaling::syncStream(uint32_t index)
{
    const auto &playback = m_mirror.playback();
    const auto stream = playback.constFind(index);
    if (m_connection.state() != AudioSystem::ConnectionState::Ready || stream == playback.constEnd() || m_requests.isPending(index))
        return;
    const std::optional<pa_volume_t> factor = factorFor(stream->stream.processIdentifier);
    const auto found = m_scaled.constFind(index);
    const StreamScaling::Stream now{stream->volume, stream->channelMap, m_scheduler.secondsSince(stream->appeared) < restoreSeconds};
    const StreamScaling::RememberedLevel *level = m_writeBack.level(stream->restoreKey);
    if (found == m_scaled.constEnd() && (!factor || !stream->isVolumeWritable)) {
        if (stream->isVolumeWritable && StreamScaling::ownInsteadOfWritten(now, level))
            m_unscaledCheck.start(tapSettleSeconds, [this] { giveOwnToUnscaled(); });
        return;
    }
    if (!stream->isVolumeWritable) {
        unscale(index);
        return;
    }
    // pipewire-pulse shows a new stream at silence a moment before its
    // first real volume. Silence is no own level (a level the server gave
    // back later would be scaled from it, down to silence for good), and
    // scaled it stays silence: the stream is scaled from the first level it
    // shows.
    if (found == m_scaled.constEnd() && pa_cvolume_max(&stream->volume) == PA_VOLUME_MUTED)
        return;
    ScaledStream entry;
    if (found != m_scaled.constEnd()) {
        entry = *found;
    } else {
        entry.processIdentifier = stream->stream.processIdentifier;
        entry.restoreKey = stream->restoreKey;
    }
    const StreamScaling::Step step = StreamScaling::next(entry.scale, now, level, factor);
    if (step.isOwnTaken)
        m_writeBack.rememberOwn(stream->restoreKey, step.scale.own, stream->channelMap, stream->isMuted);
    if (!factor) {
        if (entry.scale)
            writeStreamVolume(index, step.scale.own);
        unscale(index);
        return;
    }
    const bool isTargetChanged = found == m_scaled.constEnd() || !pa_cvolume_equal(&entry.target.written, &step.scale.written)
        || !pa_cvolume_equal(&entry.target.own, &step.scale.own);
    entry.target = step.scale;
    if (isTargetChanged)
        entry.isTargetOnRecord = false;
    const bool isLevelChanged = m_writeBack.rememberWritten(stream->restoreKey, entry.target.written);
    bool isWritten = false;
    if (entry.isTargetOnRecord) {
        isWritten = !pa_cvolume_equal(&stream->volume, &entry.target.written);
        if (isWritten)
            writeStreamVolume(index, entry.target.written);
        entry.scale = entry.target;
    }
    const QByteArray key = stream->restoreKey;
    m_scaled.insert(index, entry);
    if (isTargetChanged || isLevelChanged)
        saveRecord();
    // The server saves the level a stream gets, a scaled one too: the own
    // level goes back into its memory once the server has the stream's new
    // level (a write of Quib's gives it back once answered).
    if (step.isOwnTaken && !isWritten && entry.scale)
        m_writeBack.handle(Occasion::ownTakenUnwritten, key);
}

// A new stream that no tap scales, given a scaled level that the server
// remembered under a key it shares with a scaled application (its role,
// mostly), plays at the own level instead. Looked at a moment after it
// appeared: a new stream of the scaled application itself is taken over by
// its tap meanwhile.
void PulseTapScaling::giveOwnToUnscaled()
{
    const auto &playback = m_mirror.playback();
    for (auto it = playback.constBegin(); it != playback.constEnd(); ++it) {
        const PulseServerMirror::Stream &stream = *it;
        if (m_scaled.contains(it.key()) || factorFor(stream.stream.processIdentifier) || !stream.isVolumeWritable || m_requests.isPending(it.key()))
            continue;
        const StreamScaling::Stream now{stream.volume, stream.channelMap, m_scheduler.secondsSince(stream.appeared) < restoreSeconds + tapSettleSeconds};
        if (const std::optional<pa_cvolume> own = StreamScaling::ownInsteadOfWritten(now, m_writeBack.level(stream.restoreKey)))
            writeStreamVolume(it.key(), *own);
    }
}

void PulseTapScaling::unscale(uint32_t index)
{
    const auto found = m_scaled.constFind(index);
    if (found == m_scaled.constEnd())
        return;
    const QByteArray key = found->restoreKey;
    m_scaled.erase(found);
    saveRecord();
    m_writeBack.handle(Occasion::unscaled, key);
}

// It may have saved a scaled level Quib wrote.
void PulseTapScaling::streamSettled(uint32_t index)
{
    const auto found = m_scaled.constFind(index);
    const QByteArray key = found == m_scaled.constEnd() ? QByteArray() : found->restoreKey;
    syncStream(index);
    m_writeBack.handle(Occasion::writesAnswered, key);
}

bool PulseTapScaling::isScaled(const QByteArray &key) const
{
    return std::any_of(m_scaled.constBegin(), m_scaled.constEnd(), [&](const ScaledStream &stream) { return stream.restoreKey == key; });
}

void PulseTapScaling::restoreLeftovers()
{
    int restored = 0;
    const auto &playback = m_mirror.playback();
    for (const ScaledStreamEntry &entry : std::exchange(m_leftScaled, {})) {
        const auto stream = playback.constFind(entry.index);
        const pa_cvolume written = volumeOf(entry.written);
        if (stream == playback.constEnd() || stream->stream.processIdentifier != entry.processIdentifier || !stream->isVolumeWritable
            || !pa_cvolume_equal(&stream->volume, &written))
            continue;
        writeStreamVolume(entry.index, volumeOf(entry.own));
        ++restored;
    }
    if (restored > 0)
        qCInfo(lcAudio, "Quib: gave %d streams back the volume they had before Quib changed it", restored);
    saveRecord();
}

void PulseTapScaling::forget()
{
    m_leftScaled.append(scaledEntries());
    m_scaled.clear();
}

QList<ScaledStreamEntry> PulseTapScaling::scaledEntries() const
{
    QList<ScaledStreamEntry> entries;
    for (auto it = m_scaled.constBegin(); it != m_scaled.constEnd(); ++it) {
        // Until the target is written, the stream may carry either.
        entries.append(ScaledStreamEntry{it.key(), it->processIdentifier, levelsOf(it->target.written), levelsOf(it->target.own)});
        if (it->scale && !pa_cvolume_equal(&it->scale->written, &it->target.written))
            entries.append(ScaledStreamEntry{it.key(), it->processIdentifier, levelsOf(it->scale->written), levelsOf(it->target.own)});
    }
    return entries;
}

void PulseTapScaling::saveRecord()
{
    const quint64 number = m_record.write({scaledEntries() + m_leftScaled, m_writeBack.recordEntries()});
    for (ScaledStream &entry : m_scaled) {
        if (!entry.isTargetOnRecord)
            entry.targetRecord = number;
    }
}

// The record write `number` has ended: the levels it holds can be written
// to their streams; a refused one leaves them at the level they have, and
// is tried again a while later.
void PulseTapScaling::recordWritten(quint64 number, const std::optional<FileError> &failure)
{
    const auto waits = [&](const ScaledStream &entry) { return !entry.isTargetOnRecord && entry.targetRecord != 0; };
    if (failure) {
        const bool isWaiting = std::any_of(m_scaled.constBegin(), m_scaled.constEnd(), waits);
        if (isWaiting && !m_recordRetry.isPending()) {
            qCWarning(lcAudio, "Quib: streams keep their own volume until the record of changed stream volumes can be written");
            m_recordRetry.start(recordRetrySeconds, [this] { saveRecord(); });
        }
        setRecordFailure(isWaiting ? failure : std::nullopt);
        return;
    }
    setRecordFailure(std::nullopt);
    QList<uint32_t> recorded;
    for (auto it = m_scaled.begin(); it != m_scaled.end(); ++it) {
        if (waits(*it) && it->targetRecord <= number) {
            it->isTargetOnRecord = true;
            recorded.append(it.key());
        }
    }
    for (const uint32_t index : recorded)
        syncStream(index);
}

void PulseTapScaling::setRecordFailure(const std::optional<FileError> &failure)
{
    if (failure == m_recordFailure)
        return;
    m_recordFailure = failure;
    m_recordFailureChanged();
}
