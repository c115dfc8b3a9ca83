#include "NowPlaying/SongPeek.h"

#include "NowPlaying/NowPlayingModel.h"
#include "Preferences/Preferences.h"

const SongPeek::PeekSong SongPeek::demoPeekSong{QStringLiteral("Uma Canção de Demonstração com um Título Bem Comprido"),
                                                QStringLiteral("Artista de Demonstração")};

SongPeek::SongPeek(NowPlayingModel &nowPlaying, const Preferences &preferences, Scheduler &scheduler)
    : m_nowPlaying(nowPlaying)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
    , m_peekWork(scheduler)
{
}

SongPeek::~SongPeek() = default;

void SongPeek::start()
{
    checkSong();
    m_songLoop = std::make_unique<ObservationLoop>(
        m_scheduler,
        [this] {
            m_nowPlaying.title();
            m_nowPlaying.artist();
        },
        [this] { checkSong(); }, songCheckDelay);
}

// Only a change to another song while playing peeks: not the song playing at
// start, and not the same song again after the player stopped (an empty
// title leaves the last song remembered). The setting and the playing flag
// are read here, untracked: changing them alone raises nothing.
void SongPeek::checkSong()
{
    const QString title = m_nowPlaying.title();
    const QString key = title.isEmpty() ? QString() : title + QChar(0x1F) + m_nowPlaying.artist();
    if (key.isEmpty() || key == m_lastSong)
        return;
    if (!m_lastSong.isEmpty() && m_preferences.songPeek.value() && m_nowPlaying.isPlaying())
        peekSong();
    m_lastSong = key;
}

void SongPeek::peekSong()
{
    m_isPeekingSong = true;
    m_peekWork.start(peekDuration, [this] { endPeek(); });
}

void SongPeek::endPeek()
{
    m_isPeekingSong = false;
    m_isPeekForced = false;
    m_debugPeekSong = std::nullopt;
}

void SongPeek::debugPeekSong(DebugPeek peek)
{
    m_isPeekForced = true;
    m_debugPeekSong = peek == DebugPeek::demoSong ? std::optional<PeekSong>(demoPeekSong) : std::nullopt;
    peekSong();
}
