#include "Platform/Linux/Sound/RestoreKeyStreams.h"

#include "Platform/Linux/Sound/PulseConnection.h"
#include "Platform/Linux/Sound/PulseRequests.h"
#include "Support/Log.h"

#include <pulse/error.h>
#include <pulse/proplist.h>

#include <array>
#include <optional>
#include <utility>

namespace {

// The property that files a stream under `key`, and its value; none for a
// key whose property comes after the application's name, which Quib's own
// streams carry (WirePlumber and the server take the first property of
// role, application id, application name and media name a stream has).
std::optional<std::pair<const char *, QByteArray>> propertyOf(const QByteArray &key)
{
    const std::array<std::pair<const char *, const char *>, 3> kinds{{{PA_PROP_MEDIA_ROLE, "sink-input-by-media-role:"},
                                                                      {PA_PROP_APPLICATION_ID, "sink-input-by-application-id:"},
                                                                      {PA_PROP_APPLICATION_NAME, "sink-input-by-application-name:"}}};
    for (const auto &[property, prefix] : kinds) {
        const QByteArray start(prefix);
        if (key.startsWith(start) && key.size() > start.size())
            return std::pair(property, key.mid(start.size()));
    }
    return std::nullopt;
}

// The stream may close just before its volume is written: no warning.
void noteRefusal(pa_context *context, int success, void *)
{
    if (!success)
        qCDebug(lcAudio, "the audio server refused the volume of a stream of Quib's own: %s", pa_strerror(pa_context_errno(context)));
}

} // namespace

RestoreKeyStreams::KeyStream::KeyStream(RestoreKeyStreams &owner, QByteArray key, const pa_channel_map &channelMap, const pa_cvolume &own)
    : owner(owner)
    , key(std::move(key))
    , channelMap(channelMap)
    , own(own)
    , closing(owner.m_scheduler)
{
}

RestoreKeyStreams::KeyStream::~KeyStream()
{
    if (listing) {
        pa_operation_cancel(listing);
        pa_operation_unref(listing);
    }
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
}

void RestoreKeyStreams::KeyStream::writeOwn()
{
    pa_context *context = owner.m_connection.context();
    const uint32_t index = pa_stream_get_index(stream);
    pa_cvolume nudged = own;
    for (uint8_t channel = 0; channel < nudged.channels; ++channel)
        nudged.values[channel] = nudged.values[channel] > PA_VOLUME_MUTED ? nudged.values[channel] - 1 : nudged.values[channel] + 1;
    owner.m_requests.track(pa_context_set_sink_input_volume(context, index, &nudged, &noteRefusal, nullptr), index);
    owner.m_requests.track(pa_context_set_sink_input_volume(context, index, &own, &noteRefusal, nullptr), index);
}

// Once the server has made the stream: how does it file it?
void RestoreKeyStreams::KeyStream::onState(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<KeyStream *>(userdata);
    if (pa_stream_get_state(stream) != PA_STREAM_READY || self->listing)
        return;
    self->listing = pa_context_get_sink_input_info(self->owner.m_connection.context(), pa_stream_get_index(stream), &onListed, self);
}

void RestoreKeyStreams::KeyStream::onListed(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
{
    auto *self = static_cast<KeyStream *>(userdata);
    if (eol != 0) {
        pa_operation_unref(std::exchange(self->listing, nullptr));
        return;
    }
    // Another key's memory must not get this one's level.
    const char *filed = pa_proplist_gets(info->proplist, "module-stream-restore.id");
    self->isFiled = filed && self->key == filed && info->volume.channels == self->own.channels;
    if (self->isFiled)
        self->writeOwn();
    else
        qCDebug(lcAudio, "the audio server files Quib's stream for %s under %s", self->key.constData(), filed ? filed : "no key");
}

RestoreKeyStreams::RestoreKeyStreams(Scheduler &scheduler, PulseConnection &connection, PulseRequests &requests)
    : m_scheduler(scheduler)
    , m_connection(connection)
    , m_requests(requests)
{
}

RestoreKeyStreams::~RestoreKeyStreams() = default;

void RestoreKeyStreams::writeBack(const QByteArray &key, const pa_channel_map &channelMap, const pa_cvolume &own, bool isMuted)
{
    if (!m_connection.isContextReady() || !propertyOf(key))
        return;
    auto found = m_streams.find(key);
    if (found != m_streams.end() && !pa_channel_map_equal(&found->second->channelMap, &channelMap))
        found = m_streams.erase(found);
    if (found == m_streams.end()) {
        auto keyStream = std::make_unique<KeyStream>(*this, key, channelMap, own);
        if (!open(*keyStream, isMuted))
            return;
        found = m_streams.emplace(key, std::move(keyStream)).first;
    } else {
        KeyStream &keyStream = *found->second;
        keyStream.own = own;
        if (keyStream.isFiled && pa_stream_get_state(keyStream.stream) == PA_STREAM_READY)
            keyStream.writeOwn();
    }
    found->second->closing.start(holdSeconds, [this, key] { m_streams.erase(key); });
}

bool RestoreKeyStreams::open(KeyStream &keyStream, bool isMuted)
{
    const auto property = propertyOf(keyStream.key);
    const pa_channel_map &channelMap = keyStream.channelMap;
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, channelMap.channels};
    if (!property || !pa_sample_spec_valid(&format) || !pa_cvolume_compatible_with_channel_map(&keyStream.own, &channelMap))
        return false;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, property->first, property->second.constData());
    keyStream.stream = pa_stream_new_with_proplist(m_connection.context(), "Quib", &format, &channelMap, properties);
    pa_proplist_free(properties);
    if (!keyStream.stream)
        return false;
    pa_stream_set_state_callback(keyStream.stream, &KeyStream::onState, &keyStream);
    // Never started: it plays nothing.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | (isMuted ? PA_STREAM_START_MUTED : PA_STREAM_START_UNMUTED));
    if (pa_stream_connect_playback(keyStream.stream, nullptr, nullptr, flags, &keyStream.own, nullptr) < 0) {
        qCDebug(lcAudio, "no stream of Quib's own for %s: %s", keyStream.key.constData(), pa_strerror(pa_context_errno(m_connection.context())));
        return false;
    }
    return true;
}

void RestoreKeyStreams::reset()
{
    m_streams.clear();
}
