#pragma once

#include "Platform/AudioSystem.h"

#include <memory>

class PulseStreamTap;
class Scheduler;

// The sound server through the PulseAudio client library (also served by
// PipeWire's pipewire-pulse). It mirrors the server's sinks (outputs),
// sources (inputs) and defaults on the main thread, updated by the server's
// change events; libpulse runs on the GLib main loop that Qt's event loop
// already is, with no threads of its own. A lost or refused connection is
// tried again for as long as it runs, waiting longer each time up to half
// a minute; after a few attempts the service is off (Failed, no devices)
// with one logged warning, until a server answers.
//
// It mirrors the clients' playback and recording streams the same way, and
// makes taps that scale playback streams at the server. Which streams it has
// scaled is kept in a record file (written off the main thread), so that the
// next start can give back their own volume to streams a crash left scaled:
// a stream is scaled only once the record that undoes it is on disk, and the
// connection reports ready only once that record has been read and acted
// on. The server remembers the last stream volume under a key per media
// role or application (and gives it to the next stream under that key,
// whatever its application): the own level is written back into that
// memory each time the server may have saved a scaled level (after every
// level Quib writes, when the server reports a change of its memory, and at
// the next start after a crash), a scaled level it hands on anyway is
// recognised, and a stream that no tap scales gets the own level instead.
class PulseAudioSystem final : public AudioSystem {
    Q_OBJECT
public:
    // Failed attempts after which the service is off.
    static constexpr int maximumAttempts = 5;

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
