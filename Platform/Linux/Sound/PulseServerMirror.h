#pragma once

#include "Platform/AudioSystem.h"
#include "Support/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

// The sound server's sinks (outputs), sources (inputs), defaults, clients
// and streams, mirrored on the main thread and updated by the server's
// change events. Main thread only.
class PulseServerMirror {
public:
    struct Device {
        AudioDevice device;
        uint32_t index = PA_INVALID_INDEX;
        pa_cvolume volume{};
    };

    struct Stream {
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
        // The name under which the server remembers the volume of streams
        // like this one (its application's, mostly); empty when it has none.
        QByteArray restoreKey;
        // When the mirror first saw the stream.
        MonotonicTime appeared;
    };

    class Listener {
    public:
        virtual void deviceChanged(AudioScope scope, const QString &id) = 0;
        virtual void defaultDeviceChanged(AudioScope scope) = 0;
        // Once for a burst of changes.
        virtual void streamsChanged() = 0;
        // A playback stream appeared or changed.
        virtual void playbackStored(uint32_t index) = 0;
        virtual void playbackRemoved(uint32_t index) = 0;
        // The first list of playback streams has come.
        virtual void playbackListed() = 0;
        // `isOnPipeWire`: the server is pipewire-pulse.
        virtual void serverNamed(bool isOnPipeWire) = 0;

    protected:
        ~Listener() = default;
    };

    PulseServerMirror(Scheduler &scheduler, Listener &listener);
    PulseServerMirror(const PulseServerMirror &) = delete;
    PulseServerMirror &operator=(const PulseServerMirror &) = delete;

    // On a ready context: the change events, then the lists.
    void subscribe(pa_context *context);
    void list(pa_context *context);
    void handleEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index);
    // The reads of one device or playback stream, answered into the mirror.
    pa_operation *readDevice(pa_context *context, AudioScope scope, const QString &id);
    pa_operation *readPlayback(pa_context *context, uint32_t index);
    // The connection is gone.
    void forget();

    const Device *device(AudioScope scope, const QString &id) const;
    QString defaultDevice(AudioScope scope) const { return m_defaults.value(scope); }
    // By index, which is the server's order.
    const QMap<uint32_t, Stream> &playback() const { return m_playback; }
    QList<AudioStream> streams() const;
    bool isPlaybackListed() const { return m_isPlaybackListed; }

private:
    static void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata);
    static void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata);
    static void onServer(pa_context *, const pa_server_info *info, void *userdata);
    static void onClient(pa_context *, const pa_client_info *info, int eol, void *userdata);
    static void onSinkInput(pa_context *, const pa_sink_input_info *info, int eol, void *userdata);
    static void onSinkInputList(pa_context *context, const pa_sink_input_info *info, int eol, void *userdata);
    static void onSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *userdata);

    void store(AudioScope scope, const Device &entry);
    void remove(AudioScope scope, uint32_t index);
    void storeStream(Stream entry);
    void storeClient(uint32_t client, qint64 process);
    void removeStream(AudioStream::Direction direction, uint32_t index);
    QMap<uint32_t, Stream> &streamsOf(AudioStream::Direction direction);
    void postStreamsChanged();

    Scheduler &m_scheduler;
    Listener &m_listener;
    QHash<AudioScope, QHash<QString, Device>> m_devices;
    QHash<AudioScope, QString> m_defaults;
    QMap<uint32_t, Stream> m_playback;
    QMap<uint32_t, Stream> m_recording;
    // The process of each client that names one.
    QHash<uint32_t, qint64> m_clientProcesses;
    bool m_isPlaybackListed = false;
    bool m_isStreamsChangePosted = false;
    // Declared last, destroyed first: a posted report finds nothing.
    QObject m_context;
};
