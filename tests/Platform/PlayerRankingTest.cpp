#include "Platform/MediaRemote/PlayerRanking.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Event {
    enum Kind { appear, leave, play, pause } kind;
    const char *player;
};

void apply(PlayerRanking &ranking, const Event &event)
{
    switch (event.kind) {
    case Event::appear: ranking.add(event.player); break;
    case Event::leave: ranking.remove(event.player); break;
    case Event::play: ranking.setPlaying(event.player, true); break;
    case Event::pause: ranking.setPlaying(event.player, false); break;
    }
}

TEST(PlayerRankingTest, NowPlayingAfterEvents)
{
    using enum Event::Kind;
    const struct {
        const char *name;
        std::vector<Event> events;
        const char *nowPlaying;
        bool isPlaying;
    } cases[] = {
        {"no player", {}, "", false},
        {"the last to appear when none has played", {{appear, "a"}, {appear, "b"}}, "b", false},
        {"a playing player over one that appeared later", {{appear, "a"}, {play, "a"}, {appear, "b"}}, "a", true},
        {"the latest to start playing among playing ones", {{appear, "a"}, {appear, "b"}, {play, "b"}, {play, "a"}}, "a", true},
        {"a repeated playing status keeps its place", {{appear, "a"}, {appear, "b"}, {play, "a"}, {play, "b"}, {play, "a"}}, "b", true},
        {"a player that plays again after a pause comes first",
         {{appear, "a"}, {appear, "b"}, {play, "a"}, {play, "b"}, {pause, "a"}, {play, "a"}}, "a", true},
        {"a playing player over one that stopped later", {{appear, "a"}, {appear, "b"}, {play, "a"}, {play, "b"}, {pause, "b"}}, "a", true},
        {"when none plays, the one that stopped last",
         {{appear, "a"}, {appear, "b"}, {play, "a"}, {play, "b"}, {pause, "b"}, {pause, "a"}}, "a", false},
        {"a repeated paused status keeps its place",
         {{appear, "a"}, {appear, "b"}, {play, "a"}, {play, "b"}, {pause, "a"}, {pause, "b"}, {pause, "a"}}, "b", false},
        {"a paused player that has played over a newer one that has not", {{appear, "a"}, {play, "a"}, {pause, "a"}, {appear, "b"}}, "a", false},
        {"the one left when the now-playing player goes", {{appear, "a"}, {appear, "b"}, {play, "b"}, {leave, "b"}}, "a", false},
        {"a player that comes back has no past playing", {{appear, "a"}, {play, "a"}, {pause, "a"}, {leave, "a"}, {appear, "a"}, {appear, "b"}}, "b", false},
        {"a known player that appears again keeps its place", {{appear, "a"}, {appear, "b"}, {appear, "a"}}, "b", false},
        {"the status of an unknown player is ignored", {{appear, "a"}, {play, "x"}}, "a", false},
        {"a player that has left is not playing", {{appear, "a"}, {play, "a"}, {leave, "a"}}, "", false},
    };
    for (const auto &row : cases) {
        PlayerRanking ranking;
        for (const Event &event : row.events)
            apply(ranking, event);
        EXPECT_EQ(ranking.nowPlaying(), row.nowPlaying) << row.name;
        EXPECT_EQ(ranking.isPlaying(row.nowPlaying), row.isPlaying) << row.name;
    }
}

} // namespace
