#pragma once

#include "Support/Delay.h"
#include "Support/ObservationLoop.h"

#include <QBindable>
#include <QProperty>
#include <QString>

#include <memory>
#include <optional>

class NowPlayingModel;
class Preferences;
class Scheduler;

// The song peek: a change to another song while playing raises it for 4.5 s,
// and a diagnostic peek raises it even without media, optionally with a
// demonstration song. The notch reads its flags; the peek and the player
// show its demonstration song in place of the current one. Main thread only.
class SongPeek {
public:
    static constexpr double peekDuration = 4.5;
    // The song check waits this long after the title or artist changes, so
    // that a title and an artist that arrive apart count as one change.
    static constexpr double songCheckDelay = 0.25;

    // A title and artist shown by the peek in place of the current song.
    struct PeekSong {
        QString title;
        QString artist;
        bool operator==(const PeekSong &) const = default;
    };
    // The diagnostic peek's song: long enough for the peek's title to scroll.
    static const PeekSong demoPeekSong;

    // A diagnostic peek of the current song, or of the demo song.
    enum class DebugPeek { currentSong, demoSong };

    SongPeek(NowPlayingModel &nowPlaying, const Preferences &preferences, Scheduler &scheduler);
    ~SongPeek();
    SongPeek(const SongPeek &) = delete;
    SongPeek &operator=(const SongPeek &) = delete;

    // Starts following the song. The song playing now is remembered and
    // raises nothing; so does a change before this call.
    void start();

    // Raises the song peek for 4.5 s; a new call restarts the 4.5 s.
    void peekSong();
    // A peek that shows even without media; with DebugPeek::demoSong it
    // shows the demo song instead of the current one.
    void debugPeekSong(DebugPeek peek);

    // The song peek is on.
    bool isPeekingSong() const { return m_isPeekingSong.value(); }
    QBindable<bool> bindableIsPeekingSong() { return &m_isPeekingSong; }
    // The peek shows even without media (the diagnostic peek).
    bool isPeekForced() const { return m_isPeekForced.value(); }
    QBindable<bool> bindableIsPeekForced() { return &m_isPeekForced; }
    std::optional<PeekSong> debugPeekSong() const { return m_debugPeekSong.value(); }
    QBindable<std::optional<PeekSong>> bindableDebugPeekSong() { return &m_debugPeekSong; }

private:
    void checkSong();
    void endPeek();

    NowPlayingModel &m_nowPlaying;
    const Preferences &m_preferences;
    Scheduler &m_scheduler;
    QProperty<bool> m_isPeekingSong{false};
    QProperty<bool> m_isPeekForced{false};
    QProperty<std::optional<PeekSong>> m_debugPeekSong;
    Delay m_peekWork;
    // The key (title, U+001F, artist) of the last song seen; empty until the
    // first one.
    QString m_lastSong;
    std::unique_ptr<ObservationLoop> m_songLoop;
};
