#include "Platform/Linux/Sound/PulseServerMirror.h"

#include "Platform/Linux/Sound/PulseRequests.h"

#include <QList>
#include <QMetaObject>

#include <limits>
#include <utility>

namespace {

// Both sinks and sources carry these fields under the same names.
template <typename Info>
PulseServerMirror::Device deviceFrom(const Info &info)
{
    PulseServerMirror::Device entry;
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
PulseServerMirror::Stream streamFrom(const Info &info, AudioStream::Direction direction)
{
    PulseServerMirror::Stream entry;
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

} // namespace

PulseServerMirror::PulseServerMirror(Scheduler &scheduler, Listener &listener)
    : m_scheduler(scheduler)
    , m_listener(listener)
{
}

void PulseServerMirror::subscribe(pa_context *context)
{
    PulseRequests::release(pa_context_subscribe(context,
                                                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER
                                                                       | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                                                       | PA_SUBSCRIPTION_MASK_CLIENT),
                                                nullptr, nullptr));
}

void PulseServerMirror::list(pa_context *context)
{
    PulseRequests::release(pa_context_get_sink_info_list(context, &onSink, this));
    PulseRequests::release(pa_context_get_source_info_list(context, &onSource, this));
    PulseRequests::release(pa_context_get_server_info(context, &onServer, this));
    // Clients first: their answers come before the streams'.
    PulseRequests::release(pa_context_get_client_info_list(context, &onClient, this));
    PulseRequests::release(pa_context_get_sink_input_info_list(context, &onSinkInputList, this));
    PulseRequests::release(pa_context_get_source_output_info_list(context, &onSourceOutput, this));
}

void PulseServerMirror::handleEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index)
{
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        PulseRequests::release(pa_context_get_server_info(context, &onServer, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        if (removed)
            remove(AudioScope::Output, index);
        else
            PulseRequests::release(pa_context_get_sink_info_by_index(context, index, &onSink, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (removed)
            remove(AudioScope::Input, index);
        else
            PulseRequests::release(pa_context_get_source_info_by_index(context, index, &onSource, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (removed)
            removeStream(AudioStream::Direction::Playback, index);
        else
            PulseRequests::release(pa_context_get_sink_input_info(context, index, &onSinkInput, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_CLIENT) {
        if (removed)
            m_clientProcesses.remove(index);
        else
            PulseRequests::release(pa_context_get_client_info(context, index, &onClient, this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
        if (removed)
            removeStream(AudioStream::Direction::Recording, index);
        else
            PulseRequests::release(pa_context_get_source_output_info(context, index, &onSourceOutput, this));
    }
}

pa_operation *PulseServerMirror::readDevice(pa_context *context, AudioScope scope, const QString &id)
{
    const QByteArray name = id.toUtf8();
    return scope == AudioScope::Output ? pa_context_get_sink_info_by_name(context, name.constData(), &onSink, this)
                                       : pa_context_get_source_info_by_name(context, name.constData(), &onSource, this);
}

pa_operation *PulseServerMirror::readPlayback(pa_context *context, uint32_t index)
{
    return pa_context_get_sink_input_info(context, index, &onSinkInput, this);
}

void PulseServerMirror::forget()
{
    const auto previous = std::exchange(m_devices, {});
    const auto previousDefaults = std::exchange(m_defaults, {});
    for (AudioScope scope : {AudioScope::Input, AudioScope::Output}) {
        for (const QString &id : previous[scope].keys())
            m_listener.deviceChanged(scope, id);
        if (!previousDefaults.value(scope).isEmpty())
            m_listener.defaultDeviceChanged(scope);
    }
    m_isPlaybackListed = false;
    m_clientProcesses.clear();
    if (!m_playback.isEmpty() || !m_recording.isEmpty()) {
        m_playback.clear();
        m_recording.clear();
        postStreamsChanged();
    }
}

const PulseServerMirror::Device *PulseServerMirror::device(AudioScope scope, const QString &id) const
{
    const auto &list = m_devices[scope];
    const auto it = list.constFind(id);
    return it == list.constEnd() ? nullptr : &*it;
}

QList<AudioStream> PulseServerMirror::streams() const
{
    QList<AudioStream> list;
    for (const Stream &entry : m_playback)
        list.append(entry.stream);
    for (const Stream &entry : m_recording)
        list.append(entry.stream);
    return list;
}

void PulseServerMirror::store(AudioScope scope, const Device &entry)
{
    Device &stored = m_devices[scope][entry.device.id];
    const bool changed = !(stored.device == entry.device);
    stored = entry;
    if (changed)
        m_listener.deviceChanged(scope, entry.device.id);
}

void PulseServerMirror::remove(AudioScope scope, uint32_t index)
{
    auto &list = m_devices[scope];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->index == index) {
            const QString id = it.key();
            list.erase(it);
            m_listener.deviceChanged(scope, id);
            return;
        }
    }
}

QMap<uint32_t, PulseServerMirror::Stream> &PulseServerMirror::streamsOf(AudioStream::Direction direction)
{
    return direction == AudioStream::Direction::Playback ? m_playback : m_recording;
}

void PulseServerMirror::postStreamsChanged()
{
    if (std::exchange(m_isStreamsChangePosted, true))
        return;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_isStreamsChangePosted = false;
            m_listener.streamsChanged();
        },
        Qt::QueuedConnection);
}

void PulseServerMirror::storeStream(Stream entry)
{
    entry.stream.processIdentifier = entry.streamProcess ? entry.streamProcess : m_clientProcesses.value(entry.client);
    auto &list = streamsOf(entry.stream.direction);
    const auto it = list.constFind(entry.stream.index);
    entry.appeared = it == list.constEnd() ? m_scheduler.monotonicNow() : it->appeared;
    if (it == list.constEnd() || !(it->stream == entry.stream))
        postStreamsChanged();
    list.insert(entry.stream.index, entry);
    if (entry.stream.direction == AudioStream::Direction::Playback)
        m_listener.playbackStored(entry.stream.index);
}

// A client's process became known or changed: its streams that name none
// take it.
void PulseServerMirror::storeClient(uint32_t client, qint64 process)
{
    if (process)
        m_clientProcesses.insert(client, process);
    else
        m_clientProcesses.remove(client);
    QList<Stream> changed;
    for (const auto *list : {&m_playback, &m_recording}) {
        for (const Stream &entry : *list) {
            if (entry.client == client && !entry.streamProcess && entry.stream.processIdentifier != process)
                changed.append(entry);
        }
    }
    for (const Stream &entry : changed)
        storeStream(entry);
}

void PulseServerMirror::removeStream(AudioStream::Direction direction, uint32_t index)
{
    if (streamsOf(direction).remove(index) > 0)
        postStreamsChanged();
    if (direction == AudioStream::Direction::Playback)
        m_listener.playbackRemoved(index);
}

// A stream may be gone by the time its answer is due: eol < 0 then; its
// removal event follows.
void PulseServerMirror::onSinkInput(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<PulseServerMirror *>(userdata)->storeStream(streamFrom(*info, AudioStream::Direction::Playback));
}

void PulseServerMirror::onSinkInputList(pa_context *context, const pa_sink_input_info *info, int eol, void *userdata)
{
    if (eol == 0) {
        onSinkInput(context, info, eol, userdata);
        return;
    }
    auto *mirror = static_cast<PulseServerMirror *>(userdata);
    mirror->m_isPlaybackListed = true;
    mirror->m_listener.playbackListed();
}

void PulseServerMirror::onClient(pa_context *, const pa_client_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<PulseServerMirror *>(userdata)->storeClient(info->index, clientProcessIdentifierOf(info->proplist));
}

void PulseServerMirror::onSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<PulseServerMirror *>(userdata)->storeStream(streamFrom(*info, AudioStream::Direction::Recording));
}

// A device may be gone by the time its answer is due: eol < 0 then.
void PulseServerMirror::onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<PulseServerMirror *>(userdata)->store(AudioScope::Output, deviceFrom(*info));
}

void PulseServerMirror::onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    if (eol == 0 && info)
        static_cast<PulseServerMirror *>(userdata)->store(AudioScope::Input, deviceFrom(*info));
}

void PulseServerMirror::onServer(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *mirror = static_cast<PulseServerMirror *>(userdata);
    if (!info)
        return;
    // "PulseAudio (on PipeWire 0.3.65)".
    mirror->m_listener.serverNamed(info->server_name && QByteArray(info->server_name).contains("PipeWire"));
    const std::pair<AudioScope, const char *> names[] = {{AudioScope::Input, info->default_source_name}, {AudioScope::Output, info->default_sink_name}};
    for (const auto &[scope, name] : names) {
        const QString id = QString::fromUtf8(name);
        if (mirror->m_defaults.value(scope) != id) {
            mirror->m_defaults[scope] = id;
            mirror->m_listener.defaultDeviceChanged(scope);
        }
    }
}
