#include "Platform/MediaRemote/PlayerRanking.h"

void PlayerRanking::add(const std::string &connection)
{
    if (!m_players.count(connection))
        m_players.emplace(connection, Standing{.seen = ++m_clock});
}

void PlayerRanking::remove(const std::string &connection)
{
    m_players.erase(connection);
}

void PlayerRanking::setPlaying(const std::string &connection, bool playing)
{
    const auto it = m_players.find(connection);
    if (it == m_players.end())
        return;
    Standing &player = it->second;
    if (playing && !player.isPlaying)
        player.playingSince = ++m_clock;
    if (!playing && player.isPlaying)
        player.lastPlaying = ++m_clock;
    player.isPlaying = playing;
}

bool PlayerRanking::isPlaying(const std::string &connection) const
{
    const auto it = m_players.find(connection);
    return it != m_players.end() && it->second.isPlaying;
}

std::string PlayerRanking::nowPlaying() const
{
    const std::pair<const std::string, Standing> *best = nullptr;
    for (const auto &entry : m_players) {
        if (!best || ranksAbove(entry.second, best->second))
            best = &entry;
    }
    return best ? best->first : std::string();
}

bool PlayerRanking::ranksAbove(const Standing &a, const Standing &b)
{
    if (a.isPlaying != b.isPlaying)
        return a.isPlaying;
    if (a.isPlaying)
        return a.playingSince > b.playingSince;
    if (a.lastPlaying != b.lastPlaying)
        return a.lastPlaying > b.lastPlaying;
    return a.seen > b.seen;
}
