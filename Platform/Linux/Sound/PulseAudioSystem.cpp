#include "Platform/Linux/Sound/PulseAudioSystem.h"

#include "Platform/Linux/Sound/PulseConnection.h"
#include "Platform/Linux/Sound/PulseRequests.h"
#include "Platform/Linux/Sound/PulseServerMirror.h"
#include "Platform/Linux/Sound/PulseStreamTap.h"
#include "Platform/Linux/Sound/PulseTapScaling.h"
#include "Platform/Linux/Sound/RestoreKeyStreams.h"
#include "Platform/Linux/Sound/StreamRestoreWriteBack.h"
#include "Support/Log.h"

#include <pulse/error.h>
#include <pulse/introspect.h>

#include <algorithm>
#include <cmath>

namespace {

void logRefusal(pa_context *context, int success, void *)
{
    if (!success)
        qCWarning(lcAudio, "Quib: the audio server refused a change: %s", pa_strerror(pa_context_errno(context)));
}

} // namespace

struct PulseAudioSystem::Private final : PulseConnection::Listener, PulseServerMirror::Listener {
    PulseAudioSystem *q;
    PulseConnection connection;
    PulseRequests requests;
    PulseServerMirror mirror;
    RestoreKeyStreams keyStreams;
    StreamRestoreWriteBack writeBack;
    PulseTapScaling scaling;

    Private(PulseAudioSystem *owner, Scheduler &scheduler, const QString &recordPath)
        : q(owner)
        , connection(scheduler, *this)
        , requests([this](const PulseRequestTarget &target) { return confirmingRead(target); },
                   [this](const PulseRequestTarget &target) { settled(target); })
        , mirror(scheduler, *this)
        , keyStreams(scheduler, connection, requests)
        , writeBack(
              scheduler, connection, requests, keyStreams, [this](const QByteArray &key) { return scaling.isScaled(key); }, [this] { scaling.saveRecord(); })
        , scaling(
              scheduler, recordPath, connection, mirror, requests, writeBack, [this] { becomeReadyWhenDone(); },
              [this] { Q_EMIT q->tapRecordFailureChanged(); })
    {
    }

    ~Private()
    {
        connection.close();
    }

    void connected(pa_context *context) override
    {
        mirror.subscribe(context);
        writeBack.subscribe(context);
        mirror.list(context);
    }

    void serverEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index) override
    {
        mirror.handleEvent(context, type, index);
    }

    void disconnecting() override
    {
        requests.dropAll();
        writeBack.reset();
        keyStreams.reset();
    }

    void lost() override
    {
        scaling.forget();
        mirror.forget();
    }

    void stateChanged(ConnectionState state) override
    {
        Q_EMIT q->connectionStateChanged(state);
    }

    void deviceChanged(AudioScope scope, const QString &id) override
    {
        Q_EMIT q->deviceChanged(scope, id);
    }

    void defaultDeviceChanged(AudioScope scope) override
    {
        Q_EMIT q->defaultDeviceChanged(scope);
    }

    void streamsChanged() override
    {
        Q_EMIT q->streamsChanged();
    }

    void playbackStored(uint32_t index) override
    {
        scaling.syncStream(index);
    }

    void playbackRemoved(uint32_t index) override
    {
        scaling.unscale(index);
    }

    void playbackListed() override
    {
        becomeReadyWhenDone();
    }

    void serverNamed(bool isOnPipeWire) override
    {
        writeBack.setServer(isOnPipeWire ? RestoreWriteBackRule::Server::pipeWire : RestoreWriteBackRule::Server::pulseAudio);
    }

    // Ready once connected, the record read and the playback streams
    // listed: what a crash left scaled is restored before taps can be made.
    void becomeReadyWhenDone()
    {
        if (connection.state() == ConnectionState::Ready || !connection.isContextReady() || !scaling.isRecordRead() || !mirror.isPlaybackListed())
            return;
        scaling.restoreLeftovers();
        writeBack.handleAll(RestoreWriteBackRule::Occasion::ready);
        connection.setReady();
        scaling.syncAll();
    }

    pa_operation *confirmingRead(const PulseRequestTarget &target)
    {
        pa_context *context = connection.context();
        if (!context)
            return nullptr;
        if (const auto *device = std::get_if<PulseDeviceKey>(&target))
            return mirror.readDevice(context, device->scope, device->id);
        if (const auto *index = std::get_if<uint32_t>(&target))
            return mirror.readPlayback(context, *index);
        return nullptr;
    }

    // A device reports that its writes are settled; a stream is brought in
    // line with the taps that changed meanwhile (which may write again).
    void settled(const PulseRequestTarget &target)
    {
        if (const auto *device = std::get_if<PulseDeviceKey>(&target))
            Q_EMIT q->deviceChanged(device->scope, device->id);
        else if (const auto *index = std::get_if<uint32_t>(&target))
            scaling.streamSettled(*index);
    }
};

PulseAudioSystem::PulseAudioSystem(Scheduler &scheduler, const QString &recordPath)
    : d(std::make_unique<Private>(this, scheduler, recordPath))
{
    d->connection.start();
    if (d->connection.state() == ConnectionState::Failed)
        return;
    d->scaling.readRecord();
}

PulseAudioSystem::~PulseAudioSystem() = default;

AudioSystem::ConnectionState PulseAudioSystem::connectionState() const
{
    return d->connection.state();
}

std::optional<FileError> PulseAudioSystem::tapRecordFailure() const
{
    return d->scaling.recordFailure();
}

QString PulseAudioSystem::defaultDevice(AudioScope scope) const
{
    return d->mirror.defaultDevice(scope);
}

std::optional<AudioDevice> PulseAudioSystem::device(AudioScope scope, const QString &id) const
{
    const PulseServerMirror::Device *entry = d->mirror.device(scope, id);
    return entry ? std::optional<AudioDevice>(entry->device) : std::nullopt;
}

bool PulseAudioSystem::setMuted(AudioScope scope, const QString &id, bool muted)
{
    if (d->connection.state() != ConnectionState::Ready || !d->mirror.device(scope, id))
        return false;
    const QByteArray name = id.toUtf8();
    pa_context *context = d->connection.context();
    d->requests.track(scope == AudioScope::Output ? pa_context_set_sink_mute_by_name(context, name.constData(), muted, &logRefusal, nullptr)
                                                  : pa_context_set_source_mute_by_name(context, name.constData(), muted, &logRefusal, nullptr),
                      PulseDeviceKey{scope, id});
    return true;
}

bool PulseAudioSystem::setVolume(AudioScope scope, const QString &id, float volume)
{
    const PulseServerMirror::Device *entry = d->mirror.device(scope, id);
    if (d->connection.state() != ConnectionState::Ready || !entry || entry->volume.channels == 0 || std::isnan(volume))
        return false;
    const pa_volume_t target = pa_volume_t(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM) + 0.5f);
    pa_cvolume levels = entry->volume;
    // Scaling keeps the balance between channels; a silent device has none.
    if (pa_cvolume_max(&levels) == PA_VOLUME_MUTED)
        pa_cvolume_set(&levels, levels.channels, target);
    else
        pa_cvolume_scale(&levels, target);
    const QByteArray name = id.toUtf8();
    pa_context *context = d->connection.context();
    d->requests.track(scope == AudioScope::Output ? pa_context_set_sink_volume_by_name(context, name.constData(), &levels, &logRefusal, nullptr)
                                                  : pa_context_set_source_volume_by_name(context, name.constData(), &levels, &logRefusal, nullptr),
                      PulseDeviceKey{scope, id});
    return true;
}

bool PulseAudioSystem::hasPendingRequests(AudioScope scope, const QString &id) const
{
    return d->requests.isPending(PulseDeviceKey{scope, id});
}

bool PulseAudioSystem::finishRequests(std::chrono::milliseconds timeout)
{
    d->scaling.finishEndedTaps();
    return d->requests.waitForAnswers(timeout);
}

QList<AudioStream> PulseAudioSystem::streams() const
{
    if (d->connection.state() != ConnectionState::Ready)
        return {};
    return d->mirror.streams();
}

std::unique_ptr<AudioTap> PulseAudioSystem::createTap(const AudioTapDescription &description)
{
    if (d->connection.state() != ConnectionState::Ready)
        return nullptr;
    return std::make_unique<PulseStreamTap>(*this, description.processObjects, description.gain);
}

void PulseAudioSystem::tapStarted(PulseStreamTap *tap)
{
    d->scaling.tapStarted(tap);
}

void PulseAudioSystem::tapChanged(PulseStreamTap *tap)
{
    d->scaling.tapChanged(tap);
}

void PulseAudioSystem::tapEnded(PulseStreamTap *tap)
{
    d->scaling.tapEnded(tap);
}
