#pragma once

#include "Platform/SoundPlayer.h"

#include <QStringList>

#include <memory>

// Plays WAV files through the sound server with a small player process
// (paplay, else pw-play, else aplay). Sounds are looked up by name as
// <name>.wav in the app's sound folder (share/quib/sounds).
//
// The player processes are started, killed and reaped on a thread of their
// own: stopping or playing a sound only hands the request to it, so the
// caller never waits for a fork nor for a killed player to end.
class ProcessSoundPlayer final : public SoundPlayer {
public:
    explicit ProcessSoundPlayer(QStringList folders = defaultFolders());
    ~ProcessSoundPlayer() override;

    static QStringList defaultFolders();

    std::shared_ptr<Sound> load(const QString &name) override;

    class PlayerThread;

private:
    QStringList m_folders;
    QString m_player;
    // Shared with the sounds loaded, which may outlive the player.
    std::shared_ptr<PlayerThread> m_thread;
};
