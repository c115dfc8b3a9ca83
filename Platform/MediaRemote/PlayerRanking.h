#pragma once

#include <cstdint>
#include <map>
#include <string>

// Which of the known players is "now playing". MPRIS has no notion of it;
// users notice at once when a widget shows the wrong one. The rule: a
// playing player wins over a paused or stopped one; among playing players,
// the one that most recently started playing; when none plays, the one that
// was playing most recently; when none has played yet, the one that appeared
// last.
//
// Players are named by their bus connection. Not thread-safe: the library
// guards it with its players.
class PlayerRanking {
public:
    // A player appeared; it is not playing. A known one stays as it is.
    void add(const std::string &connection);
    void remove(const std::string &connection);
    // Its playback status; a status repeated changes nothing.
    void setPlaying(const std::string &connection, bool playing);
    bool isPlaying(const std::string &connection) const;
    // Empty when there is no player.
    std::string nowPlaying() const;

private:
    // Moments of a counter that advances with every event, so no two are
    // equal: when the player last started playing, last stopped playing and
    // appeared.
    struct Standing {
        bool isPlaying = false;
        uint64_t playingSince = 0;
        uint64_t lastPlaying = 0;
        uint64_t seen = 0;
    };

    static bool ranksAbove(const Standing &a, const Standing &b);

    std::map<std::string, Standing> m_players;
    uint64_t m_clock = 0;
};
