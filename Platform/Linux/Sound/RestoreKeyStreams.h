#pragma once

#include "Support/Delay.h"

#include <QByteArray>

#include <pulse/channelmap.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/volume.h>

#include <map>
#include <memory>

class PulseConnection;
class PulseRequests;
class Scheduler;

// Streams of Quib's own, one per restore key, that carry the own level into
// WirePlumber's memory. WirePlumber saves the level of every stream under
// the stream's key (Quib's scaled writes too) and hands it to the key's next
// stream; since 0.5 it takes none of the entries written through
// pipewire-pulse's stream-restore extension but the system sounds' key, so
// only a stream of the key reaches its memory. The stream is silent (never
// started); once the server lists it under the key, it gets the own level,
// again at each write back, and it closes a while after the last. Main
// thread only.
class RestoreKeyStreams {
public:
    // How long a key's stream stays after the last write back.
    static constexpr double holdSeconds = 3.0;

    RestoreKeyStreams(Scheduler &scheduler, PulseConnection &connection, PulseRequests &requests);
    ~RestoreKeyStreams();
    RestoreKeyStreams(const RestoreKeyStreams &) = delete;
    RestoreKeyStreams &operator=(const RestoreKeyStreams &) = delete;

    // Gives the stream of `key` the own level `own` on `channelMap`, opening
    // it when there is none, or when it has another channel map: the server
    // would remember the level remapped to the stream's channels, not as it
    // is. A key no stream of Quib's can carry (a media name's: Quib's
    // application name comes first) gets none.
    void writeBack(const QByteArray &key, const pa_channel_map &channelMap, const pa_cvolume &own, bool isMuted);
    // The connection is about to go: the streams go with it.
    void reset();

private:
    struct KeyStream {
        KeyStream(RestoreKeyStreams &owner, QByteArray key, const pa_channel_map &channelMap, const pa_cvolume &own);
        ~KeyStream();
        KeyStream(const KeyStream &) = delete;
        KeyStream &operator=(const KeyStream &) = delete;

        // Sends the own level, one raw step off first: WirePlumber saves a
        // level only when it changes.
        void writeOwn();
        static void onState(pa_stream *stream, void *userdata);
        static void onListed(pa_context *context, const pa_sink_input_info *info, int eol, void *userdata);

        RestoreKeyStreams &owner;
        QByteArray key;
        pa_channel_map channelMap;
        pa_cvolume own;
        pa_stream *stream = nullptr;
        // The read of how the server files the stream, while unanswered.
        pa_operation *listing = nullptr;
        // The server files the stream under the key: levels go to it.
        bool isFiled = false;
        Delay closing;
    };

    bool open(KeyStream &keyStream, bool isMuted);

    Scheduler &m_scheduler;
    PulseConnection &m_connection;
    PulseRequests &m_requests;
    std::map<QByteArray, std::unique_ptr<KeyStream>> m_streams;
};
