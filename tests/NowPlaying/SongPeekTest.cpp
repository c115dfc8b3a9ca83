#include "NowPlaying/SongPeek.h"
#include "Preferences/Preferences.h"
#include "NowPlaying/NowPlayingModel.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "QtPrinters.h"
#include "Support/ManualScheduler.h"

#include <QJsonObject>
#include <QPropertyNotifier>

#include <gtest/gtest.h>

namespace {

// The peek over a now-playing model fed state reports by hand, with the
// settings at their defaults (the song peek on).
class SongPeekTest : public ::testing::Test {
protected:
    // A state report of the media bridge; an empty title means no song.
    void report(const QString &title, const QString &artist, bool playing = true)
    {
        QJsonObject state{{QStringLiteral("type"), QStringLiteral("state")}, {QStringLiteral("playing"), playing ? 1 : 0}, {QStringLiteral("pid"), 0}};
        if (!title.isEmpty())
            state.insert(QStringLiteral("title"), title);
        if (!artist.isEmpty())
            state.insert(QStringLiteral("artist"), artist);
        nowPlaying.handle(state);
    }
    // A report, then the song check's delay.
    void reportAndCheck(const QString &title, const QString &artist, bool playing = true)
    {
        report(title, artist, playing);
        scheduler.advance(SongPeek::songCheckDelay);
    }

    ManualScheduler scheduler;
    FakeWorkspace workspace;
    FakeWindowServer windowServer;
    FakeUserDefaults defaults;
    Preferences preferences{defaults};
    NowPlayingModel nowPlaying{scheduler, workspace, windowServer};
    SongPeek peek{nowPlaying, preferences, scheduler};
};

} // namespace

TEST_F(SongPeekTest, PeekLastsFourAndAHalfSecondsAfterTheLatestCall)
{
    peek.peekSong();
    EXPECT_TRUE(peek.isPeekingSong());
    EXPECT_FALSE(peek.isPeekForced());

    scheduler.advance(3);
    peek.peekSong();
    scheduler.advance(4.4);
    EXPECT_TRUE(peek.isPeekingSong()) << "the second call restarted the 4.5 s";
    scheduler.advance(0.1);
    EXPECT_FALSE(peek.isPeekingSong());
}

TEST_F(SongPeekTest, DiagnosticPeeksAreForcedAndClearEverythingWhenTheyEnd)
{
    peek.debugPeekSong(SongPeek::DebugPeek::demoSong);
    EXPECT_TRUE(peek.isPeekingSong());
    EXPECT_TRUE(peek.isPeekForced());
    ASSERT_TRUE(peek.debugPeekSong());
    EXPECT_EQ(peek.debugPeekSong()->title, SongPeek::demoPeekSong.title);
    EXPECT_FALSE(peek.debugPeekSong()->title.isEmpty());
    EXPECT_FALSE(peek.debugPeekSong()->artist.isEmpty());

    scheduler.advance(SongPeek::peekDuration);
    EXPECT_FALSE(peek.isPeekingSong());
    EXPECT_FALSE(peek.isPeekForced());
    EXPECT_FALSE(peek.debugPeekSong());

    peek.debugPeekSong(SongPeek::DebugPeek::demoSong);
    peek.debugPeekSong(SongPeek::DebugPeek::currentSong);
    EXPECT_TRUE(peek.isPeekForced());
    EXPECT_FALSE(peek.debugPeekSong()) << "a plain diagnostic peek shows the current song";
    scheduler.advance(SongPeek::peekDuration);
    EXPECT_FALSE(peek.isPeekingSong());
    EXPECT_FALSE(peek.isPeekForced());
}

TEST_F(SongPeekTest, FirstSongRaisesNoPeekTheNextOneDoesAfterAQuarterSecond)
{
    for (const bool playingAtStart : {true, false}) {
        SCOPED_TRACE(playingAtStart ? "a song plays at start" : "the first song comes after start");
        ManualScheduler scheduler;
        NowPlayingModel nowPlaying{scheduler, workspace, windowServer};
        SongPeek peek{nowPlaying, preferences, scheduler};
        auto report = [&](const QString &title) {
            nowPlaying.handle(QJsonObject{{QStringLiteral("type"), QStringLiteral("state")},
                                          {QStringLiteral("playing"), 1},
                                          {QStringLiteral("title"), title},
                                          {QStringLiteral("artist"), QStringLiteral("Banda")}});
        };
        if (playingAtStart)
            report(QStringLiteral("Primeira"));
        peek.start();
        if (!playingAtStart)
            report(QStringLiteral("Primeira"));
        scheduler.advance(1);
        EXPECT_FALSE(peek.isPeekingSong());

        report(QStringLiteral("Segunda"));
        scheduler.advance(0.24);
        EXPECT_FALSE(peek.isPeekingSong()) << "the check runs 0.25 s after the change";
        scheduler.advance(0.01);
        EXPECT_TRUE(peek.isPeekingSong());
        scheduler.advance(4.49);
        EXPECT_TRUE(peek.isPeekingSong());
        scheduler.advance(0.01);
        EXPECT_FALSE(peek.isPeekingSong());
        EXPECT_FALSE(peek.isPeekForced());
    }
}

TEST_F(SongPeekTest, ATitleAndAnArtistThatArriveApartAreOneChange)
{
    peek.start();
    reportAndCheck(QStringLiteral("Um"), QStringLiteral("Banda"));
    QList<bool> changes;
    const QPropertyNotifier notifier = peek.bindableIsPeekingSong().addNotifier([&] { changes.append(peek.isPeekingSong()); });

    report(QStringLiteral("Dois"), QString());
    scheduler.advance(0.1);
    report(QStringLiteral("Dois"), QStringLiteral("Banda"));
    scheduler.advance(0.15);
    EXPECT_EQ(changes, QList<bool>({true})) << "checked 0.25 s after the title";
    scheduler.advance(SongPeek::peekDuration - 0.01);
    EXPECT_TRUE(peek.isPeekingSong()) << "one check, so one peek of 4.5 s from it";
    scheduler.advance(0.01);
    EXPECT_EQ(changes, QList<bool>({true, false}));
}

TEST_F(SongPeekTest, AnotherArtistWithTheSameTitleIsAnotherSong)
{
    peek.start();
    reportAndCheck(QStringLiteral("Intro"), QStringLiteral("Banda A"));
    reportAndCheck(QStringLiteral("Intro"), QStringLiteral("Banda B"));
    EXPECT_TRUE(peek.isPeekingSong());
}

TEST_F(SongPeekTest, ThreeSkipsWithinTwoSecondsGiveOneContinuousPeek)
{
    peek.start();
    reportAndCheck(QStringLiteral("Um"), QStringLiteral("Banda"));
    QList<bool> changes;
    const QPropertyNotifier notifier = peek.bindableIsPeekingSong().addNotifier([&] { changes.append(peek.isPeekingSong()); });

    report(QStringLiteral("Dois"), QStringLiteral("Banda"));
    scheduler.advance(0.7);
    report(QStringLiteral("Três"), QStringLiteral("Banda"));
    scheduler.advance(0.7);
    report(QStringLiteral("Quatro"), QStringLiteral("Banda"));
    // The last check runs at 1.65 s; the peek ends 4.5 s later.
    scheduler.advance(0.25 + 4.49);
    EXPECT_TRUE(peek.isPeekingSong());
    scheduler.advance(0.01);
    EXPECT_EQ(changes, QList<bool>({true, false}));
}

TEST_F(SongPeekTest, SongsThatDoNotPeekAreStillRemembered)
{
    struct Case {
        const char *name;
        bool songPeek;
        bool playing;
    };
    const Case cases[] = {
        {"paused", true, false},
        {"song peek off", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler scheduler;
        FakeUserDefaults defaults;
        Preferences preferences{defaults};
        NowPlayingModel nowPlaying{scheduler, workspace, windowServer};
        SongPeek peek{nowPlaying, preferences, scheduler};
        auto report = [&](const QString &title, bool playing) {
            nowPlaying.handle(QJsonObject{{QStringLiteral("type"), QStringLiteral("state")},
                                          {QStringLiteral("playing"), playing ? 1 : 0},
                                          {QStringLiteral("title"), title}});
            scheduler.advance(SongPeek::songCheckDelay);
        };
        peek.start();
        report(QStringLiteral("Antes"), true);
        preferences.songPeek.setValue(c.songPeek);
        report(QStringLiteral("Depois"), c.playing);
        EXPECT_FALSE(peek.isPeekingSong());

        preferences.songPeek.setValue(true);
        report(QStringLiteral("Depois"), true);
        EXPECT_FALSE(peek.isPeekingSong()) << "resuming the remembered song, or turning the setting on, raises nothing";
    }
}

TEST_F(SongPeekTest, SameSongAfterThePlayerStoppedRaisesNoPeek)
{
    peek.start();
    reportAndCheck(QStringLiteral("Um"), QStringLiteral("Banda"));
    reportAndCheck(QStringLiteral("Dois"), QStringLiteral("Banda"));
    scheduler.advance(SongPeek::peekDuration);
    ASSERT_FALSE(peek.isPeekingSong());

    reportAndCheck(QString(), QString(), false);
    reportAndCheck(QStringLiteral("Dois"), QStringLiteral("Banda"));
    EXPECT_FALSE(peek.isPeekingSong());

    reportAndCheck(QStringLiteral("Três"), QStringLiteral("Banda"));
    EXPECT_TRUE(peek.isPeekingSong());
}
