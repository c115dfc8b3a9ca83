#pragma once

#include "Platform/AudioSystem.h"

#include <QList>
#include <QString>

#include <memory>

// One application's playback at a chosen gain, from silence (0) to its
// normal level (1): a tap of the sound system on the application's audio
// processes. On Linux the sound server applies it: every playback stream of
// those processes, those they open later included, plays at its own volume
// times the gain, and gets its own volume back when the tap stops. The
// gain is the mixer's, already within 0...1. The owner changes it with
// setGain(); stop() (also run by destruction) puts the application's sound
// back as it was.
class AppVolumeTap {
public:
    // None when the server could not make the tap.
    static std::unique_ptr<AppVolumeTap> create(AudioSystem &audio, const QString &appID, const QList<AudioObjectID> &processObjects,
                                                const QString &outputUID, float gain);
    ~AppVolumeTap();
    AppVolumeTap(const AppVolumeTap &) = delete;
    AppVolumeTap &operator=(const AppVolumeTap &) = delete;

    const QString &appID() const { return m_appID; }
    const QList<AudioObjectID> &processObjects() const { return m_processObjects; }
    const QString &outputUID() const { return m_outputUID; }
    float gain() const { return m_gain; }
    // Reaches the live tap as it is, without a new one; a stopped tap
    // takes no more.
    void setGain(float gain);
    // Safe to call again.
    void stop();

private:
    AppVolumeTap(const QString &appID, const QList<AudioObjectID> &processObjects, const QString &outputUID, float gain);

    QString m_appID;
    QList<AudioObjectID> m_processObjects;
    QString m_outputUID;
    float m_gain;
    std::unique_ptr<AudioTap> m_tap;
};
