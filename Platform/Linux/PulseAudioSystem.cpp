#include "Platform/Linux/PulseAudioSystem.h"

#include "Platform/Linux/PulseStreamTap.h"
#include "Platform/Linux/StreamScaling.h"
#include "Platform/Linux/StreamVolumeRecord.h"
#include "Support/Delay.h"
#include "Support/Log.h"
#include "Support/Scheduler.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/ext-stream-restore.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using StreamScaling::levelsOf;
using StreamScaling::RememberedLevel;
using StreamScaling::volumeOf;

struct Entry {
    AudioDevice device;
    uint32_t index = PA_INVALID_INDEX;
    pa_cvolume volume{};
};

// Both sinks and sources carry these fields under the same names.
template <typename Info>
Entry entryFrom(const Info &info)
{
    Entry entry;
    entry.index = info.index;
    entry.volume = info.volume;
    entry.device.id = QString::fromUtf8(info.name);
    entry.device.name = QString::fromUtf8(info.description ? info.description : info.name);
    entry.device.isMuted = info.mute != 0;
    entry.device.isMuteSettable = true;
    // Not clamped: a device amplified past full must not read as full.
    if (info.volume.channels > 0)
        entry.device.volume = float(pa_cvolume_max(&info.volume)) / float(PA_VOLUME_NORM);
    const char *bus = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_BUS);
    entry.device.isBluetooth = bus && qstrcmp(bus, "bluetooth") == 0;
    return entry;
}

void logRefusal(pa_context *context, int success, void *)
{
    if (!success)
        qCWarning(lcAudio, "Quib: the audio server refused a change: %s", pa_strerror(pa_context_errno(context)));
}

// A stream may end just before its volume is written: no warning for that.
void noteStreamRefusal(pa_context *context, int success, void *)
{
    if (!success)
        qCDebug(lcAudio, "the audio server refused a stream volume: %s", pa_strerror(pa_context_errno(context)));
}

struct StreamEntry {
    AudioStream stream;
    // The process the stream itself names; 0 when it names none, and the
    // stream's process is its client's.
    qint64 streamProcess = 0;
    uint32_t client = PA_INVALID_INDEX;
    // Zero channels when the stream has no volume.
    pa_cvolume volume{};
    bool isVolumeWritable = false;
    pa_channel_map channelMap{};
    bool isMuted = false;
    // The name under which the server remembers the volume of streams like
    // this one (its application's, mostly); empty when it has none.
    QByteArray restoreKey;
    // When the mirror first saw the stream.
    MonotonicTime appeared;
};

// The key the server's stream memory (PulseAudio's module-stream-restore,
// or pipewire-pulse's stand-in for it over WirePlumber) files a playback
// stream under: the first of its role, application id, application name and
// media name. pipewire-pulse names the key itself.
QByteArray restoreKeyOf(const pa_proplist *properties)
{
    if (const char *key = pa_proplist_gets(properties, "module-stream-restore.id"))
        return key;
    const std::pair<const char *, const char *> kinds[] = {{PA_PROP_MEDIA_ROLE, "sink-input-by-media-role:"},
                                                           {PA_PROP_APPLICATION_ID, "sink-input-by-application-id:"},
                                                           {PA_PROP_APPLICATION_NAME, "sink-input-by-application-name:"},
                                                           {PA_PROP_MEDIA_NAME, "sink-input-by-media-name:"}};
    for (const auto &[property, prefix] : kinds) {
        if (const char *value = pa_proplist_gets(properties, property))
            return QByteArray(prefix) + value;
    }
    return {};
}

qint64 processIdentifierOf(const pa_proplist *properties, const char *key = PA_PROP_APPLICATION_PROCESS_ID)
{
    bool isNumber = false;
    const qint64 process = QByteArray(pa_proplist_gets(properties, key)).toLongLong(&isNumber);
    return isNumber && process > 0 && process <= std::numeric_limits<qint32>::max() ? process : 0;
}

// A client of PipeWire's own API names its process on the client, in the
// process id it gives or the one the server saw on its socket.
qint64 clientProcessIdentifierOf(const pa_proplist *properties)
{
    const qint64 process = processIdentifierOf(properties);
    return process ? process : processIdentifierOf(properties, "pipewire.sec.pid");
}

// Sink inputs and source outputs carry these fields under the same names.
template <typename Info>
StreamEntry streamFrom(const Info &info, AudioStream::Direction direction)
{
    StreamEntry entry;
    entry.stream.index = info.index;
    entry.stream.direction = direction;
    entry.streamProcess = processIdentifierOf(info.proplist);
    entry.client = info.client;
    entry.stream.isCorked = info.corked != 0;
    entry.channelMap = info.channel_map;
    entry.isMuted = info.mute != 0;
    if (direction == AudioStream::Direction::Playback)
        entry.restoreKey = restoreKeyOf(info.proplist);
    if (info.has_volume && pa_cvolume_valid(&info.volume)) {
        entry.volume = info.volume;
        entry.isVolumeWritable = info.volume_writable != 0;
        for (uint8_t channel = 0; channel < info.volume.channels; ++channel)
            entry.stream.volume.append(float(info.volume.values[channel]) / float(PA_VOLUME_NORM));
    }
    return entry;
}

// A playback stream that a tap scales. A level is written to the stream
// only once the record on disk can undo it: a crash, or a full disk, never
// leaves a stream scaled with nothing to give its own level back.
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

// A change that arrives this soon after a stream appeared is the server
// restoring the application's remembered level (WirePlumber does it a
// moment after the stream is announced), not a user's.
constexpr double restoreSeconds = 1.0;

// The longest wait between two attempts to reach the sound server.
constexpr double maximumRetrySeconds = 30.0;

// How long a new stream waits for a tap to take it over before it is taken
// for another application's.
constexpr double tapSettleSeconds = 0.3;

// How long a record the disk refused waits before it is written again.
constexpr double recordRetrySeconds = 30.0;
// How long the writes to a scaled stream are quiet before its own level is
// written back once more on pipewire-pulse (WirePlumber saves its state a
// second after a change).
constexpr double writeBackAgainSeconds = 1.5;

// One entry of the server's memory of stream volumes.
struct RestoreEntry {
    // Empty for none.
    QByteArray device;
    bool isMuted = false;
    pa_cvolume volume{};
};

// A device of a scope, or a playback stream by its index.
struct DeviceKey {
    AudioScope scope = AudioScope::Output;
    QString id;
    bool operator==(const DeviceKey &) const = default;
};
// The server's memory of stream volumes.
struct RestoreDatabase {
    bool operator==(const RestoreDatabase &) const = default;
};
using RequestTarget = std::variant<DeviceKey, uint32_t, RestoreDatabase>;

// A request to the server that it has not answered yet: a write, or the read
// of the device's or stream's state that follows the answer to its last
// write.
struct Request {
    enum class Kind { write, confirmation };
    pa_operation *operation = nullptr;
    RequestTarget target;
    Kind kind = Kind::write;
};

} // namespace

struct PulseAudioSystem::Private {
    PulseAudioSystem *q;
    Scheduler &scheduler;
    Delay retry;
    pa_glib_mainloop *mainloop = nullptr;
    pa_context *context = nullptr;
    ConnectionState state = ConnectionState::Connecting;
    int attempts = 0;
    QHash<AudioScope, QHash<QString, Entry>> devices;
    QHash<AudioScope, QString> defaults;
    // By index, which is the server's order.
    QMap<uint32_t, StreamEntry> playback;
    QMap<uint32_t, StreamEntry> recording;
    // The process of each client that names one.
    QHash<uint32_t, qint64> clientProcesses;
    bool isStreamsChangePosted = false;
    // Live taps, oldest first; the newest covering a process decides.
    QList<PulseStreamTap *> taps;
    // The processes of taps ended since the last turn, whose streams are
    // still to be brought in line.
    QList<AudioObjectID> endedTapProcesses;
    bool isEndedTapSyncPosted = false;
    QMap<uint32_t, ScaledStream> scaled;
    StreamVolumeRecord record;
    // Writes the record again after the disk refused it while a level
    // waits for it.
    Delay recordRetry;
    // Why the levels that wait for the record are not written.
    std::optional<FileError> recordFailure;
    Delay unscaledCheck;
    // WirePlumber saves a stream's new level when it handles the stream's
    // change, which on a busy computer can come after the own level written
    // back at the server's answer: on pipewire-pulse the own level goes back
    // once more when the writes have been quiet for a while, if a stream of
    // the key is still scaled (an unscaled one gave it back as it ended).
    Delay writeBackAgain;
    QSet<QByteArray> keysToWriteBackAgain;
    // Streams scaled before a crash or a lost connection, restored before
    // the connection reports ready.
    QList<ScaledStreamEntry> leftScaled;
    // By restore key.
    QHash<QByteArray, RememberedLevel> levels;
    // Keys whose own level is to be written back once the server's entries
    // have been read (the read keeps what else the server remembers).
    QSet<QByteArray> keysToWriteBack;
    // Those of them written even where the server's entry holds the own
    // level already: pipewire-pulse lists only the entries written through
    // it, while WirePlumber saves each stream's level by itself.
    QSet<QByteArray> keysToForce;
    bool isRestoreReadPending = false;
    // The server is pipewire-pulse, which hands the entries written through
    // it to WirePlumber's memory.
    bool isOnPipeWire = false;
    // What the server remembers, by key.
    QHash<QByteArray, RestoreEntry> restoreEntries;
    // The keys of each write-back not answered yet, oldest first.
    std::deque<QList<QByteArray>> writesBack;
    bool isRecordRead = false;
    bool isPlaybackListed = false;
    std::vector<Request> requests;
    // Requests dropped unanswered with a lost connection, counted so that a
    // wait can tell.
    int droppedRequests = 0;
    // Set while finishRequests() waits.
    std::function<void()> onRequestsFinished;

    Private(PulseAudioSystem *owner, Scheduler &scheduler, const QString &recordPath)
        : q(owner)
        , scheduler(scheduler)
        , retry(scheduler)
        , record(recordPath)
        , recordRetry(scheduler)
        , unscaledCheck(scheduler)
        , writeBackAgain(scheduler)
    {
    }

    void setState(ConnectionState newState)
    {
        if (state == newState)
            return;
        state = newState;
        Q_EMIT q->connectionStateChanged(state);
    }

    void connect()
    {
        ++attempts;
        context = pa_context_new(pa_glib_mainloop_get_api(mainloop), "Quib");
        pa_context_set_state_callback(context, &Private::onState, this);
        pa_context_set_subscribe_callback(context, &Private::onEvent, this);
        // A refused connection may already have been reported through the
        // state callback, which dropped the context.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 && context)
            lost();
    }

    void dropContext()
    {
        if (!context)
            return;
        for (const Request &request : requests) {
            pa_operation_set_state_callback(request.operation, nullptr, nullptr);
            pa_operation_unref(request.operation);
        }
        droppedRequests += int(requests.size());
        requests.clear();
        isRestoreReadPending = false;
        writesBack.clear();
        if (onRequestsFinished)
            onRequestsFinished();
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    // The connection failed or ended: forget the server's devices and look
    // for a server again later, for as long as the app runs (at login the
    // server and the app start in any order). After a few attempts the
    // service is off, with one logged warning, until a server answers.
    void lost()
    {
        const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        dropContext();
        forgetDevices();
        forgetStreams();
        if (attempts >= maximumAttempts && state != ConnectionState::Failed) {
            qCWarning(lcAudio, "Quib: no audio server (%s); microphone mute and volume are off until one starts", qPrintable(reason));
            setState(ConnectionState::Failed);
        } else if (state != ConnectionState::Failed) {
            setState(ConnectionState::Connecting);
        }
        // 1, 2, 4, 8, 16 s after the first attempts, then every 30 s.
        retry.start(std::min(double(1 << std::min(attempts - 1, 5)), maximumRetrySeconds), [this] { connect(); });
    }

    void forgetDevices()
    {
        const auto previous = devices;
        const auto previousDefaults = defaults;
        devices.clear();
        defaults.clear();
        for (AudioScope scope : {AudioScope::Input, AudioScope::Output}) {
            for (const QString &id : previous[scope].keys())
                Q_EMIT q->deviceChanged(scope, id);
            if (!previousDefaults.value(scope).isEmpty())
                Q_EMIT q->defaultDeviceChanged(scope);
        }
    }

    QMap<uint32_t, StreamEntry> &streamsOf(AudioStream::Direction direction)
    {
        return direction == AudioStream::Direction::Playback ? playback : recording;
    }

    // One report for a burst of changes.
    void postStreamsChanged()
    {
        if (std::exchange(isStreamsChangePosted, true))
            return;
        QMetaObject::invokeMethod(
            q,
            [this] {
                isStreamsChangePosted = false;
                Q_EMIT q->streamsChanged();
            },
            Qt::QueuedConnection);
    }

    void storeStream(StreamEntry entry)
    {
        entry.stream.processIdentifier = entry.streamProcess ? entry.streamProcess : clientProcesses.value(entry.client);
        auto &list = streamsOf(entry.stream.direction);
        const auto it = list.constFind(entry.stream.index);
        entry.appeared = it == list.constEnd() ? scheduler.monotonicNow() : it->appeared;
        if (it == list.constEnd() || !(it->stream == entry.stream))
            postStreamsChanged();
        list.insert(entry.stream.index, entry);
        if (entry.stream.direction == AudioStream::Direction::Playback)
            syncStream(entry.stream.index);
    }

    // A client's process became known or changed: its streams that name
    // none take it.
    void storeClient(uint32_t client, qint64 process)
    {
        if (process)
            clientProcesses.insert(client, process);
        else
            clientProcesses.remove(client);
        QList<StreamEntry> changed;
        for (const auto *list : {&playback, &recording}) {
            for (const StreamEntry &entry : *list) {
                if (entry.client == client && !entry.streamProcess && entry.stream.processIdentifier != process)
                    changed.append(entry);
            }
        }
        for (const StreamEntry &entry : changed)
            storeStream(entry);
    }

    void removeStream(AudioStream::Direction direction, uint32_t index)
    {
        if (streamsOf(direction).remove(index) > 0)
            postStreamsChanged();
        if (direction == AudioStream::Direction::Playback)
            unscale(index);
    }

    // Stream `index` is no longer scaled (it ended, or plays at its own
    // level again): the server's memory of its application gets the own
    // level back.
    void unscale(uint32_t index)
    {
        const auto found = scaled.constFind(index);
        if (found == scaled.constEnd())
            return;
        const QByteArray key = found->restoreKey;
        scaled.erase(found);
        saveRecord();
        if (levels.value(key).needsWriteBack)
            writeBack(key);
    }

    // `isForced`: written whatever the server lists under the key.
    void writeBack(const QByteArray &key, bool isForced = true)
    {
        keysToWriteBack.insert(key);
        if (isForced)
            keysToForce.insert(key);
        if (isRestoreReadPending || !context || pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        isRestoreReadPending = true;
        restoreEntries.clear();
        trackRequest(pa_ext_stream_restore_read(context, &Private::onRestoreEntry, this), RestoreDatabase{}, Request::Kind::write);
    }

    static void onRestoreEntry(pa_context *, const pa_ext_stream_restore_info *info, int eol, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        if (eol == 0) {
            if (info && info->name && d->keysToWriteBack.contains(info->name))
                d->restoreEntries.insert(info->name, RestoreEntry{QByteArray(info->device), info->mute != 0, info->volume});
            return;
        }
        d->isRestoreReadPending = false;
        if (eol > 0) {
            d->writeEntriesBack();
            return;
        }
        // The server remembers no stream volumes: nothing to give back.
        qCDebug(lcAudio, "the audio server keeps no stream volumes: %s", pa_strerror(pa_context_errno(d->context)));
        d->keysToForce.clear();
        for (const QByteArray &key : std::exchange(d->keysToWriteBack, {})) {
            if (const auto level = d->levels.find(key); level != d->levels.end())
                level->needsWriteBack = false;
        }
        d->saveRecord();
    }

    // Writes the own level of every key waiting for it, keeping the output
    // device and mute switch the server remembers (a key it does not know
    // gets the application's mute state). A write always carries the channel
    // map and one level for each of its channels: a server takes a missing
    // level for silence.
    //
    // pipewire-pulse passes an entry on to WirePlumber only when it differs
    // from the one written through it last, while WirePlumber saves the level
    // of each stream under the stream's key by itself, a scaled level too:
    // the own level written again after a scaled one would not reach it. So
    // there each entry goes first one raw step (an inaudible 0.0004 dB) off
    // the own level, then at it, in the same request.
    void writeEntriesBack()
    {
        std::vector<pa_ext_stream_restore_info> entries;
        // The index in `keys` of each entry's name.
        std::vector<qsizetype> names;
        QList<QByteArray> keys;
        QList<QByteArray> kept;
        const QSet<QByteArray> forced = std::exchange(keysToForce, {});
        for (const QByteArray &key : std::exchange(keysToWriteBack, {})) {
            const auto level = levels.constFind(key);
            if (level == levels.constEnd() || !level->needsWriteBack)
                continue;
            if (!level->isWhole()) {
                qCWarning(lcAudio, "Quib: no whole volume to give back to the audio server's memory of %s", key.constData());
                continue;
            }
            const auto known = restoreEntries.constFind(key);
            if (known != restoreEntries.constEnd() && !forced.contains(key) && pa_cvolume_equal(&known->volume, &level->own)) {
                kept.append(key);
                continue;
            }
            keys.append(key);
            pa_ext_stream_restore_info entry{};
            entry.channel_map = level->channelMap;
            entry.volume = level->own;
            entry.mute = level->isMuted;
            if (known != restoreEntries.constEnd()) {
                entry.device = known->device.isEmpty() ? nullptr : known->device.constData();
                entry.mute = known->isMuted;
            }
            if (isOnPipeWire) {
                pa_ext_stream_restore_info nudged = entry;
                for (uint8_t channel = 0; channel < nudged.volume.channels; ++channel) {
                    pa_volume_t &level = nudged.volume.values[channel];
                    level = level > PA_VOLUME_MUTED ? level - 1 : level + 1;
                }
                entries.push_back(nudged);
                names.push_back(keys.size() - 1);
            }
            entries.push_back(entry);
            names.push_back(keys.size() - 1);
        }
        if (!kept.isEmpty())
            writtenBack(kept);
        // The names point into `keys` and the devices into restoreEntries,
        // both unchanged until the request is built.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].name = keys[names[i]].constData();
        if (entries.empty())
            return;
        pa_operation *operation = pa_ext_stream_restore_write(context, PA_UPDATE_REPLACE, entries.data(), unsigned(entries.size()), false,
                                                              &Private::onWrittenBack, this);
        if (operation)
            writesBack.push_back(keys);
        trackRequest(operation, RestoreDatabase{}, Request::Kind::write);
    }

    // A stream under `key` is scaled.
    bool isScaled(const QByteArray &key) const
    {
        return std::any_of(scaled.constBegin(), scaled.constEnd(), [&](const ScaledStream &stream) { return stream.restoreKey == key; });
    }

    // The server remembers the own level under `keys`.
    void writtenBack(const QList<QByteArray> &keys)
    {
        for (const QByteArray &key : keys) {
            if (!isScaled(key))
                levels[key].needsWriteBack = false;
        }
        saveRecord();
    }

    // The server changed an entry of its memory, maybe saving a level Quib
    // wrote to a stream: the own level goes back where it differs.
    static void onRestoreChanged(pa_context *, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        for (auto it = d->levels.constBegin(); it != d->levels.constEnd(); ++it) {
            if (it->needsWriteBack)
                d->writeBack(it.key(), false);
        }
    }

    // A key stays to be written back while a stream of it is still scaled:
    // the server may save that stream's scaled level again.
    static void onWrittenBack(pa_context *context, int success, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        if (d->writesBack.empty())
            return;
        const QList<QByteArray> keys = d->writesBack.front();
        d->writesBack.pop_front();
        if (!success) {
            qCWarning(lcAudio, "Quib: the audio server refused the applications' own volumes: %s", pa_strerror(pa_context_errno(context)));
            return;
        }
        d->writtenBack(keys);
    }

    // The server's memory of the stream's application; null when it has
    // none.
    const RememberedLevel *levelOf(const StreamEntry &stream) const
    {
        const auto level = levels.constFind(stream.restoreKey);
        return stream.restoreKey.isEmpty() || level == levels.constEnd() ? nullptr : &*level;
    }

    // An empty level is nobody's own.
    void rememberOwn(const StreamEntry &stream, const pa_cvolume &own)
    {
        if (stream.restoreKey.isEmpty() || !pa_cvolume_valid(&own) || !pa_channel_map_valid(&stream.channelMap)
            || stream.channelMap.channels != own.channels)
            return;
        RememberedLevel &level = levels[stream.restoreKey];
        level.own = own;
        level.channelMap = stream.channelMap;
        level.isMuted = stream.isMuted;
    }

    // True when that changes what is on record.
    bool rememberWritten(const StreamEntry &stream, const pa_cvolume &written)
    {
        return !stream.restoreKey.isEmpty() && levels[stream.restoreKey].noteWritten(written);
    }

    // The connection is gone: streams scaled on it are restored at the next
    // one if they still carry what was written (the record keeps them
    // meanwhile).
    void forgetStreams()
    {
        leftScaled.append(scaledEntries());
        scaled.clear();
        isPlaybackListed = false;
        clientProcesses.clear();
        if (!playback.isEmpty() || !recording.isEmpty()) {
            playback.clear();
            recording.clear();
            postStreamsChanged();
        }
    }

    QList<ScaledStreamEntry> scaledEntries() const
    {
        QList<ScaledStreamEntry> entries;
        for (auto it = scaled.constBegin(); it != scaled.constEnd(); ++it) {
            // Until the target is written, the stream may carry either.
            entries.append(ScaledStreamEntry{it.key(), it->processIdentifier, levelsOf(it->target.written), levelsOf(it->target.own)});
            if (it->scale && !pa_cvolume_equal(&it->scale->written, &it->target.written))
                entries.append(ScaledStreamEntry{it.key(), it->processIdentifier, levelsOf(it->scale->written), levelsOf(it->target.own)});
        }
        return entries;
    }

    QList<RememberedLevelEntry> rememberedEntries() const
    {
        QList<RememberedLevelEntry> entries;
        for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
            if (!it->needsWriteBack || !it->isWhole())
                continue;
            char map[PA_CHANNEL_MAP_SNPRINT_MAX];
            pa_channel_map_snprint(map, sizeof map, &it->channelMap);
            entries.append(RememberedLevelEntry{it.key(), QByteArray(map), levelsOf(it->own), it->isMuted, it->written});
        }
        return entries;
    }

    // Streams left scaled stay on record until they are restored, and
    // applications until the server has their own level back.
    void saveRecord()
    {
        const quint64 number = record.write({scaledEntries() + leftScaled, rememberedEntries()});
        for (ScaledStream &entry : scaled) {
            if (!entry.isTargetOnRecord)
                entry.targetRecord = number;
        }
    }

    // The record write `number` has ended: the levels it holds can be
    // written to their streams; a refused one leaves them at the level they
    // have, and is tried again a while later.
    void recordWritten(quint64 number, const std::optional<FileError> &failure)
    {
        const auto waits = [&](const ScaledStream &entry) { return !entry.isTargetOnRecord && entry.targetRecord != 0; };
        if (failure) {
            const bool isWaiting = std::any_of(scaled.constBegin(), scaled.constEnd(), waits);
            if (isWaiting && !recordRetry.isPending()) {
                qCWarning(lcAudio, "Quib: streams keep their own volume until the record of changed stream volumes can be written");
                recordRetry.start(recordRetrySeconds, [this] { saveRecord(); });
            }
            setRecordFailure(isWaiting ? failure : std::nullopt);
            return;
        }
        setRecordFailure(std::nullopt);
        QList<uint32_t> recorded;
        for (auto it = scaled.begin(); it != scaled.end(); ++it) {
            if (waits(*it) && it->targetRecord <= number) {
                it->isTargetOnRecord = true;
                recorded.append(it.key());
            }
        }
        for (const uint32_t index : recorded)
            syncStream(index);
    }

    void setRecordFailure(const std::optional<FileError> &failure)
    {
        if (failure == recordFailure)
            return;
        recordFailure = failure;
        Q_EMIT q->tapRecordFailureChanged();
    }

    void writeStreamVolume(uint32_t index, const pa_cvolume &volume)
    {
        trackRequest(pa_context_set_sink_input_volume(context, index, &volume, &noteStreamRefusal, nullptr), index, Request::Kind::write);
    }

    // The factor of the newest tap on `process`; none when no tap changes it.
    std::optional<pa_volume_t> factorFor(qint64 process) const
    {
        for (auto it = taps.crbegin(); it != taps.crend(); ++it) {
            if ((*it)->covers(process)) {
                const pa_volume_t factor = pa_sw_volume_from_linear(double((*it)->gain()));
                return factor == PA_VOLUME_NORM ? std::nullopt : std::optional(factor);
            }
        }
        return std::nullopt;
    }

    // Brings the volume of playback stream `index` in line with the taps.
    // While a write to it is unanswered, its reported volume may predate the
    // write: it is brought in line once the server has answered.
    void syncStream(uint32_t index)
    {
        const auto stream = playback.constFind(index);
        if (state != ConnectionState::Ready || stream == playback.constEnd() || isPending(index))
            return;
        const std::optional<pa_volume_t> factor = factorFor(stream->stream.processIdentifier);
        const auto found = scaled.constFind(index);
        const StreamScaling::Stream now{stream->volume, stream->channelMap, scheduler.secondsSince(stream->appeared) < restoreSeconds};
        if (found == scaled.constEnd() && (!factor || !stream->isVolumeWritable)) {
            if (stream->isVolumeWritable && StreamScaling::ownInsteadOfWritten(now, levelOf(*stream)))
                unscaledCheck.start(tapSettleSeconds, [this] { giveOwnToUnscaled(); });
            return;
        }
        if (!stream->isVolumeWritable) {
            unscale(index);
            return;
        }
        // pipewire-pulse shows a new stream at silence a moment before its
        // first real volume. Silence is no own level (a level the server gave
        // back later would be scaled from it, down to silence for good), and
        // scaled it stays silence: the stream is scaled from the first level
        // it shows.
        if (found == scaled.constEnd() && pa_cvolume_max(&stream->volume) == PA_VOLUME_MUTED)
            return;
        ScaledStream entry;
        if (found != scaled.constEnd()) {
            entry = *found;
        } else {
            entry.processIdentifier = stream->stream.processIdentifier;
            entry.restoreKey = stream->restoreKey;
        }
        const StreamScaling::Step step = StreamScaling::next(entry.scale, now, levelOf(*stream), factor);
        if (step.isOwnTaken)
            rememberOwn(*stream, step.scale.own);
        if (!factor) {
            if (entry.scale)
                writeStreamVolume(index, step.scale.own);
            unscale(index);
            return;
        }
        const bool isTargetChanged = found == scaled.constEnd() || !pa_cvolume_equal(&entry.target.written, &step.scale.written)
            || !pa_cvolume_equal(&entry.target.own, &step.scale.own);
        entry.target = step.scale;
        if (isTargetChanged)
            entry.isTargetOnRecord = false;
        const bool isLevelChanged = rememberWritten(*stream, entry.target.written);
        bool isWritten = false;
        if (entry.isTargetOnRecord) {
            isWritten = !pa_cvolume_equal(&stream->volume, &entry.target.written);
            if (isWritten)
                writeStreamVolume(index, entry.target.written);
            entry.scale = entry.target;
        }
        scaled.insert(index, entry);
        if (isTargetChanged || isLevelChanged)
            saveRecord();
        // The server saves the level a stream gets, a scaled one too: the
        // own level goes back into its memory once the server has the
        // stream's new level (a write of Quib's gives it back once answered).
        if (step.isOwnTaken && !isWritten && entry.scale && levels.value(stream->restoreKey).needsWriteBack)
            writeBack(stream->restoreKey);
    }

    // A new stream that no tap scales, given a scaled level that the server
    // remembered under a key it shares with a scaled application (its role,
    // mostly), plays at the own level instead. Looked at a moment after it
    // appeared: a new stream of the scaled application itself is taken over
    // by its tap meanwhile.
    void giveOwnToUnscaled()
    {
        for (auto it = playback.constBegin(); it != playback.constEnd(); ++it) {
            const StreamEntry &stream = *it;
            if (scaled.contains(it.key()) || factorFor(stream.stream.processIdentifier) || !stream.isVolumeWritable || isPending(it.key()))
                continue;
            const StreamScaling::Stream now{stream.volume, stream.channelMap, scheduler.secondsSince(stream.appeared) < restoreSeconds + tapSettleSeconds};
            if (const std::optional<pa_cvolume> own = StreamScaling::ownInsteadOfWritten(now, levelOf(stream)))
                writeStreamVolume(it.key(), *own);
        }
    }

    void syncStreamsOf(const PulseStreamTap *tap)
    {
        for (auto it = playback.constBegin(); it != playback.constEnd(); ++it) {
            if (tap->covers(it->stream.processIdentifier))
                syncStream(it.key());
        }
    }

    void syncEndedTaps()
    {
        isEndedTapSyncPosted = false;
        const QList<AudioObjectID> processes = std::exchange(endedTapProcesses, {});
        for (const uint32_t index : playback.keys()) {
            const auto stream = playback.constFind(index);
            if (stream != playback.constEnd() && stream->stream.processIdentifier > 0
                && processes.contains(AudioObjectID(stream->stream.processIdentifier)))
                syncStream(index);
        }
    }

    // Streams left scaled get their own volume back when they still carry
    // exactly what was written; one changed since is left alone.
    void restoreLeftovers()
    {
        int restored = 0;
        for (const ScaledStreamEntry &entry : std::exchange(leftScaled, {})) {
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
        for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
            if (it->needsWriteBack)
                writeBack(it.key());
        }
    }

    // Ready once connected, the record read and the playback streams
    // listed: what a crash left scaled is restored before taps can be made.
    void becomeReadyWhenDone()
    {
        if (state == ConnectionState::Ready || !context || pa_context_get_state(context) != PA_CONTEXT_READY || !isRecordRead || !isPlaybackListed)
            return;
        restoreLeftovers();
        setState(ConnectionState::Ready);
        for (uint32_t index : playback.keys())
            syncStream(index);
    }

    // Lets go of `operation`: its answer still arrives, nothing waits for it.
    void release(pa_operation *operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    // Keeps `operation` until the server has answered it.
    void trackRequest(pa_operation *operation, const RequestTarget &target, Request::Kind kind)
    {
        if (!operation)
            return;
        requests.push_back(Request{operation, target, kind});
        pa_operation_set_state_callback(operation, &Private::onRequestState, this);
    }

    bool isPending(const RequestTarget &target) const
    {
        return std::any_of(requests.begin(), requests.end(), [&](const Request &request) { return request.target == target; });
    }

    // Called after the operation's own callback: the answer to a write, or
    // the confirming read, has been handled.
    static void onRequestState(pa_operation *operation, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        const pa_operation_state_t state = pa_operation_get_state(operation);
        if (state == PA_OPERATION_RUNNING)
            return;
        const auto it = std::find_if(d->requests.begin(), d->requests.end(), [&](const Request &request) { return request.operation == operation; });
        if (it == d->requests.end())
            return;
        const Request done = *it;
        d->requests.erase(it);
        pa_operation_set_state_callback(operation, nullptr, nullptr);
        pa_operation_unref(operation);
        d->settle(done, state == PA_OPERATION_DONE);
    }

    void settle(const Request &done, bool answered)
    {
        if (!isPending(done.target)) {
            // Change events and their reads may have crossed the writes: one
            // more read, sent after every answer, gives the state after them.
            if (done.kind == Request::Kind::write && answered && context)
                trackRequest(confirmingRead(done.target), done.target, Request::Kind::confirmation);
            if (!isPending(done.target))
                settled(done.target);
        }
        if (requests.empty() && onRequestsFinished)
            onRequestsFinished();
    }

    pa_operation *confirmingRead(const RequestTarget &target)
    {
        if (const auto *device = std::get_if<DeviceKey>(&target)) {
            const QByteArray name = device->id.toUtf8();
            return device->scope == AudioScope::Output ? pa_context_get_sink_info_by_name(context, name.constData(), &Private::onSink, this)
                                                       : pa_context_get_source_info_by_name(context, name.constData(), &Private::onSource, this);
        }
        if (const auto *index = std::get_if<uint32_t>(&target))
            return pa_context_get_sink_input_info(context, *index, &Private::onSinkInput, this);
        return nullptr;
    }

    // A device reports that its writes are settled; a stream is brought in
    // line with the taps that changed meanwhile (which may write again).
    void settled(const RequestTarget &target)
    {
        if (const auto *device = std::get_if<DeviceKey>(&target))
            Q_EMIT q->deviceChanged(device->scope, device->id);
        else if (const auto *index = std::get_if<uint32_t>(&target))
            streamSettled(*index);
    }

    // The server has answered Quib's writes to stream `index`; it may have
    // saved a scaled level it wrote.
    void streamSettled(uint32_t index)
    {
        const auto found = scaled.constFind(index);
        const QByteArray key = found == scaled.constEnd() ? QByteArray() : found->restoreKey;
        syncStream(index);
        if (key.isEmpty() || !levels.value(key).needsWriteBack)
            return;
        writeBack(key);
        if (!isOnPipeWire)
            return;
        keysToWriteBackAgain.insert(key);
        writeBackAgain.start(writeBackAgainSeconds, [this] {
            for (const QByteArray &again : std::exchange(keysToWriteBackAgain, {})) {
                if (levels.value(again).needsWriteBack && isScaled(again))
                    writeBack(again);
            }
        });
    }

    void store(AudioScope scope, const Entry &entry)
    {
        Entry &stored = devices[scope][entry.device.id];
        const bool changed = !(stored.device == entry.device);
        stored = entry;
        if (changed)
            Q_EMIT q->deviceChanged(scope, entry.device.id);
    }

    void remove(AudioScope scope, uint32_t index)
    {
        auto &list = devices[scope];
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->index == index) {
                const QString id = it.key();
                list.erase(it);
                Q_EMIT q->deviceChanged(scope, id);
                return;
            }
        }
    }

    static void onState(pa_context *context, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // The ready connection is the first attempt of the series that
            // follows its loss.
            d->attempts = 1;
            d->release(pa_context_subscribe(context,
                                          pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER
                                                                 | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                                                 | PA_SUBSCRIPTION_MASK_CLIENT),
                                          nullptr, nullptr));
            // A server without the stream-restore extension fails these.
            pa_ext_stream_restore_set_subscribe_cb(context, &Private::onRestoreChanged, d);
            d->release(pa_ext_stream_restore_subscribe(context, 1, nullptr, nullptr));
            d->release(pa_context_get_sink_info_list(context, &Private::onSink, d));
            d->release(pa_context_get_source_info_list(context, &Private::onSource, d));
            d->release(pa_context_get_server_info(context, &Private::onServer, d));
            // Clients first: their answers come before the streams'.
            d->release(pa_context_get_client_info_list(context, &Private::onClient, d));
            d->release(pa_context_get_sink_input_info_list(context, &Private::onSinkInputList, d));
            d->release(pa_context_get_source_output_info_list(context, &Private::onSourceOutput, d));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            d->lost();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            d->release(pa_context_get_server_info(context, &Private::onServer, d));
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            if (removed)
                d->remove(AudioScope::Output, index);
            else
                d->release(pa_context_get_sink_info_by_index(context, index, &Private::onSink, d));
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
            if (removed)
                d->remove(AudioScope::Input, index);
            else
                d->release(pa_context_get_source_info_by_index(context, index, &Private::onSource, d));
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
            if (removed)
                d->removeStream(AudioStream::Direction::Playback, index);
            else
                d->release(pa_context_get_sink_input_info(context, index, &Private::onSinkInput, d));
        } else if (facility == PA_SUBSCRIPTION_EVENT_CLIENT) {
            if (removed)
                d->clientProcesses.remove(index);
            else
                d->release(pa_context_get_client_info(context, index, &Private::onClient, d));
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
            if (removed)
                d->removeStream(AudioStream::Direction::Recording, index);
            else
                d->release(pa_context_get_source_output_info(context, index, &Private::onSourceOutput, d));
        }
    }

    // A stream may be gone by the time its answer is due: eol < 0 then; its
    // removal event follows.
    static void onSinkInput(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
    {
        if (eol == 0 && info)
            static_cast<Private *>(userdata)->storeStream(streamFrom(*info, AudioStream::Direction::Playback));
    }

    static void onSinkInputList(pa_context *context, const pa_sink_input_info *info, int eol, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        if (eol == 0) {
            onSinkInput(context, info, eol, userdata);
            return;
        }
        d->isPlaybackListed = true;
        d->becomeReadyWhenDone();
    }

    static void onClient(pa_context *, const pa_client_info *info, int eol, void *userdata)
    {
        if (eol == 0 && info)
            static_cast<Private *>(userdata)->storeClient(info->index, clientProcessIdentifierOf(info->proplist));
    }

    static void onSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *userdata)
    {
        if (eol == 0 && info)
            static_cast<Private *>(userdata)->storeStream(streamFrom(*info, AudioStream::Direction::Recording));
    }

    // A device may be gone by the time its answer is due: eol < 0 then.
    static void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        if (eol == 0 && info)
            static_cast<Private *>(userdata)->store(AudioScope::Output, entryFrom(*info));
    }

    static void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
    {
        if (eol == 0 && info)
            static_cast<Private *>(userdata)->store(AudioScope::Input, entryFrom(*info));
    }

    static void onServer(pa_context *, const pa_server_info *info, void *userdata)
    {
        auto *d = static_cast<Private *>(userdata);
        if (!info)
            return;
        // "PulseAudio (on PipeWire 0.3.65)".
        d->isOnPipeWire = info->server_name && QByteArray(info->server_name).contains("PipeWire");
        const std::pair<AudioScope, const char *> names[] = {{AudioScope::Input, info->default_source_name},
                                                             {AudioScope::Output, info->default_sink_name}};
        for (const auto &[scope, name] : names) {
            const QString id = QString::fromUtf8(name);
            if (d->defaults.value(scope) != id) {
                d->defaults[scope] = id;
                Q_EMIT d->q->defaultDeviceChanged(scope);
            }
        }
    }

    const Entry *find(AudioScope scope, const QString &id) const
    {
        const auto &list = devices[scope];
        const auto it = list.constFind(id);
        return it == list.constEnd() ? nullptr : &*it;
    }
};

PulseAudioSystem::PulseAudioSystem(Scheduler &scheduler, const QString &recordPath)
    : d(std::make_unique<Private>(this, scheduler, recordPath))
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !QByteArray(dispatcher->metaObject()->className()).contains("Glib")) {
        qCWarning(lcAudio, "Quib: the event loop does not run on GLib; microphone mute and volume are off");
        d->state = ConnectionState::Failed;
        return;
    }
    d->mainloop = pa_glib_mainloop_new(nullptr);
    d->record.onWritten(this, [this](quint64 number, const std::optional<FileError> &failure) { d->recordWritten(number, failure); });
    d->record.read(this, [this](const StreamVolumeRecord::Contents &contents) {
        d->leftScaled.append(contents.streams);
        for (const RememberedLevelEntry &entry : contents.applications) {
            RememberedLevel level;
            level.own = volumeOf(entry.own);
            pa_channel_map_parse(&level.channelMap, entry.channelMap.constData());
            level.isMuted = entry.isMuted;
            level.written = entry.written;
            level.needsWriteBack = true;
            d->levels.insert(entry.key, level);
        }
        d->isRecordRead = true;
        d->becomeReadyWhenDone();
    });
    d->connect();
}

PulseAudioSystem::~PulseAudioSystem()
{
    d->dropContext();
    if (d->mainloop)
        pa_glib_mainloop_free(d->mainloop);
}

AudioSystem::ConnectionState PulseAudioSystem::connectionState() const
{
    return d->state;
}

std::optional<FileError> PulseAudioSystem::tapRecordFailure() const
{
    return d->recordFailure;
}

QString PulseAudioSystem::defaultDevice(AudioScope scope) const
{
    return d->defaults.value(scope);
}

std::optional<AudioDevice> PulseAudioSystem::device(AudioScope scope, const QString &id) const
{
    const Entry *entry = d->find(scope, id);
    return entry ? std::optional<AudioDevice>(entry->device) : std::nullopt;
}

bool PulseAudioSystem::setMuted(AudioScope scope, const QString &id, bool muted)
{
    if (d->state != ConnectionState::Ready || !d->find(scope, id))
        return false;
    const QByteArray name = id.toUtf8();
    d->trackRequest(scope == AudioScope::Output ? pa_context_set_sink_mute_by_name(d->context, name.constData(), muted, &logRefusal, nullptr)
                                                : pa_context_set_source_mute_by_name(d->context, name.constData(), muted, &logRefusal, nullptr),
                    DeviceKey{scope, id}, Request::Kind::write);
    return true;
}

bool PulseAudioSystem::setVolume(AudioScope scope, const QString &id, float volume)
{
    const Entry *entry = d->find(scope, id);
    if (d->state != ConnectionState::Ready || !entry || entry->volume.channels == 0 || std::isnan(volume))
        return false;
    const pa_volume_t target = pa_volume_t(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM) + 0.5f);
    pa_cvolume levels = entry->volume;
    // Scaling keeps the balance between channels; a silent device has none.
    if (pa_cvolume_max(&levels) == PA_VOLUME_MUTED)
        pa_cvolume_set(&levels, levels.channels, target);
    else
        pa_cvolume_scale(&levels, target);
    const QByteArray name = id.toUtf8();
    d->trackRequest(scope == AudioScope::Output ? pa_context_set_sink_volume_by_name(d->context, name.constData(), &levels, &logRefusal, nullptr)
                                                : pa_context_set_source_volume_by_name(d->context, name.constData(), &levels, &logRefusal, nullptr),
                    DeviceKey{scope, id}, Request::Kind::write);
    return true;
}

bool PulseAudioSystem::hasPendingRequests(AudioScope scope, const QString &id) const
{
    return d->isPending(DeviceKey{scope, id});
}

bool PulseAudioSystem::finishRequests(std::chrono::milliseconds timeout)
{
    if (d->isEndedTapSyncPosted)
        d->syncEndedTaps();
    const int dropped = d->droppedRequests;
    if (!d->requests.empty()) {
        // libpulse answers through the event loop; QTimer runs on the
        // monotonic clock.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        d->onRequestsFinished = [&loop] { loop.quit(); };
        deadline.start(timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        d->onRequestsFinished = nullptr;
    }
    return d->requests.empty() && d->droppedRequests == dropped;
}

QList<AudioStream> PulseAudioSystem::streams() const
{
    QList<AudioStream> list;
    if (d->state != ConnectionState::Ready)
        return list;
    for (const StreamEntry &entry : d->playback)
        list.append(entry.stream);
    for (const StreamEntry &entry : d->recording)
        list.append(entry.stream);
    return list;
}

std::unique_ptr<AudioTap> PulseAudioSystem::createTap(const AudioTapDescription &description)
{
    if (d->state != ConnectionState::Ready)
        return nullptr;
    return std::make_unique<PulseStreamTap>(*this, description.processObjects, description.gain);
}

void PulseAudioSystem::tapStarted(PulseStreamTap *tap)
{
    d->taps.append(tap);
    d->syncStreamsOf(tap);
}

void PulseAudioSystem::tapChanged(PulseStreamTap *tap)
{
    d->syncStreamsOf(tap);
}

void PulseAudioSystem::tapEnded(PulseStreamTap *tap)
{
    d->taps.removeOne(tap);
    // A tap replaced by another at once (the mixer rebuilds a tap when the
    // application's processes change) hands its streams over without a
    // pass at their own level: they are brought in line a turn later.
    d->endedTapProcesses += tap->processes();
    if (!std::exchange(d->isEndedTapSyncPosted, true))
        QMetaObject::invokeMethod(this, [this] { d->syncEndedTaps(); }, Qt::QueuedConnection);
}
