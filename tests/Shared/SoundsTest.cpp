#include "Platform/Fake/FakeSoundPlayer.h"
#include "QtPrinters.h"
#include "Shared/Sounds.h"
#include "Support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records when each sound starts (a stop followed by a play), in
// milliseconds of the scheduler's monotonic clock.
class TimedSoundPlayer final : public SoundPlayer {
public:
    explicit TimedSoundPlayer(const Scheduler &scheduler)
        : m_scheduler(scheduler)
    {
    }

    std::shared_ptr<Sound> load(const QString &name) override { return std::make_shared<Timed>(*this, name); }

    QList<qint64> startsOf(const QString &name) const { return m_starts.value(name); }

private:
    class Timed final : public Sound {
    public:
        Timed(TimedSoundPlayer &player, QString name)
            : m_player(player)
            , m_name(std::move(name))
        {
        }
        void stop() override {}
        void play() override { m_player.m_starts[m_name].append(m_player.m_scheduler.monotonicNow().toMSecs()); }

    private:
        TimedSoundPlayer &m_player;
        QString m_name;
    };

    const Scheduler &m_scheduler;
    QMap<QString, QList<qint64>> m_starts;
};

class SoundsTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    FakeSoundPlayer player;
    Sounds sounds{player, scheduler};
};

} // namespace

TEST_F(SoundsTest, EachKindPlaysItsNamedSound)
{
    const QList<std::pair<Sounds::Kind, QString>> rows{
        {Sounds::Kind::glass, QStringLiteral("Glass")},          {Sounds::Kind::hero, QStringLiteral("Hero")},
        {Sounds::Kind::lockChime, QStringLiteral("QuibLockChime")}, {Sounds::Kind::unlock, QStringLiteral("QuibUnlock")},
        {Sounds::Kind::funk, QStringLiteral("Funk")},            {Sounds::Kind::submarine, QStringLiteral("Submarine")},
        {Sounds::Kind::bottle, QStringLiteral("Bottle")},
    };
    for (const auto &[kind, name] : rows) {
        sounds.play(kind);
        EXPECT_EQ(player.played().last(), name);
    }
}

TEST_F(SoundsTest, PlayingAgainRestartsTheOneLoadedSound)
{
    sounds.play(Sounds::Kind::submarine);
    scheduler.advance(0.5);
    sounds.play(Sounds::Kind::submarine);
    EXPECT_EQ(player.events, QStringList({QStringLiteral("load Submarine"), QStringLiteral("stop Submarine"), QStringLiteral("play Submarine"),
                                          QStringLiteral("stop Submarine"), QStringLiteral("play Submarine")}));
}

// However often it is asked for, a sound starts at most once per interval:
// the first call at once, a call within the interval when it has passed, and
// every call in between adds nothing.
TEST(SoundsRestartTest, ASoundRestartsAtMostOncePerInterval)
{
    const qint64 interval = std::llround(Sounds::minimumRestartInterval * 1000);
    ASSERT_EQ(interval, 100);
    struct Row {
        const char *name;
        int calls;
        qint64 spacing; // milliseconds between calls
        QList<qint64> starts;
    };
    const QList<Row> rows{
        {"one call", 1, 0, {0}},
        {"two calls in quick succession: one sound, restarted", 2, 40, {0, 100}},
        {"a burst of two thousand at one instant", 2000, 0, {0, 100}},
        {"a call every 10 ms for a second", 100, 10, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
        {"calls further apart than the interval, each at once", 4, 250, {0, 250, 500, 750}},
        {"calls exactly one interval apart, each at once", 3, 100, {0, 100, 200}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ManualScheduler scheduler;
        TimedSoundPlayer player(scheduler);
        Sounds sounds(player, scheduler);
        const qint64 origin = scheduler.monotonicNow().toMSecs();
        for (int call = 0; call < row.calls; ++call) {
            if (call > 0 && row.spacing > 0)
                scheduler.advance(double(row.spacing) / 1000);
            sounds.play(Sounds::Kind::bottle);
        }
        scheduler.advance(1);
        QList<qint64> starts;
        for (const qint64 start : player.startsOf(QStringLiteral("Bottle")))
            starts.append(start - origin);
        EXPECT_EQ(starts, row.starts);
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

TEST_F(SoundsTest, DifferentKindsOverlap)
{
    sounds.play(Sounds::Kind::glass);
    sounds.play(Sounds::Kind::hero);
    EXPECT_FALSE(player.events.mid(2).contains(QStringLiteral("stop Glass"))) << player.events.join(u',').toStdString();
    EXPECT_EQ(player.played(), QStringList({QStringLiteral("Glass"), QStringLiteral("Hero")}));

    // A burst of one kind neither holds another kind back nor is held by it.
    for (int call = 0; call < 100; ++call)
        sounds.play(Sounds::Kind::glass);
    scheduler.advance(0.05);
    sounds.play(Sounds::Kind::funk);
    EXPECT_EQ(player.played().last(), QStringLiteral("Funk"));
    scheduler.advance(0.05);
    EXPECT_EQ(player.played(), QStringList({QStringLiteral("Glass"), QStringLiteral("Hero"), QStringLiteral("Funk"), QStringLiteral("Glass")}));
}

TEST_F(SoundsTest, AMissingSoundIsLookedUpAgainAndNeverCached)
{
    player.missing.insert(QStringLiteral("QuibLockChime"));
    sounds.play(Sounds::Kind::lockChime);
    sounds.play(Sounds::Kind::lockChime);
    EXPECT_EQ(player.events, QStringList({QStringLiteral("load QuibLockChime"), QStringLiteral("load QuibLockChime")}));
    EXPECT_FALSE(sounds.cachedNames().contains(QStringLiteral("QuibLockChime")));

    player.missing.clear();
    sounds.play(Sounds::Kind::lockChime);
    EXPECT_EQ(player.played(), QStringList{QStringLiteral("QuibLockChime")});
    EXPECT_EQ(sounds.cachedNames(), QList<QString>{QStringLiteral("QuibLockChime")});
}

TEST(SoundsLifetimeTest, ARestartStillWaitingEndsWithTheSounds)
{
    ManualScheduler scheduler;
    FakeSoundPlayer player;
    auto sounds = std::make_unique<Sounds>(player, scheduler);
    sounds->play(Sounds::Kind::hero);
    sounds->play(Sounds::Kind::hero);
    ASSERT_EQ(scheduler.pendingCount(), 1);
    sounds.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(1);
    EXPECT_EQ(player.played(), QStringList{QStringLiteral("Hero")});
}
