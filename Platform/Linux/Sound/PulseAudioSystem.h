#pragma once

#include "Platform/AudioSystem.h"

#include <memory>

class PulseStreamTap;
class Scheduler;

// The sound server through the PulseAudio client library (also served by
// PipeWire's pipewire-pulse), composed of one part per concern:
// - PulseConnection: the connection, tried again for as long as it runs
//   (connecting, ready, failed);
// - PulseServerMirror: the server's sinks (outputs), sources (inputs),
//   defaults, clients and streams, mirrored on the main thread and updated
//   by the server's change events;
// - PulseRequests: the writes and reads the server has not answered yet;
// - PulseTapScaling: the taps' scaling of playback streams, kept in a record
//   file so that the next start can give back their own volume to streams
//   a crash left scaled (the connection reports ready only once that record
//   has been read and acted on);
// - StreamRestoreWriteBack: the own level written back into the server's
//   memory of stream volumes, which would otherwise hand a scaled level to
//   the application's next stream (RestoreWriteBackRule decides when).
// C headers stay in those parts: this header is the service's face.
class PulseAudioSystem final : public AudioSystem {
    Q_OBJECT
public:
    // `recordPath`: the record of scaled streams (StreamVolumeRecord).
    PulseAudioSystem(Scheduler &scheduler, const QString &recordPath);
    ~PulseAudioSystem() override;

    ConnectionState connectionState() const override;
    QString defaultDevice(AudioScope scope) const override;
    std::optional<AudioDevice> device(AudioScope scope, const QString &id) const override;
    [[nodiscard]] bool setMuted(AudioScope scope, const QString &id, bool muted) override;
    [[nodiscard]] bool setVolume(AudioScope scope, const QString &id, float volume) override;
    bool hasPendingRequests(AudioScope scope, const QString &id) const override;
    [[nodiscard]] bool finishRequests(std::chrono::milliseconds timeout) override;
    QList<AudioStream> streams() const override;
    std::unique_ptr<AudioTap> createTap(const AudioTapDescription &description) override;
    std::optional<FileError> tapRecordFailure() const override;

private:
    friend class PulseStreamTap;
    void tapStarted(PulseStreamTap *tap);
    void tapChanged(PulseStreamTap *tap);
    void tapEnded(PulseStreamTap *tap);

    struct Private;
    std::unique_ptr<Private> d;
};
