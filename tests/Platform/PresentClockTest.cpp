#include "Platform/Linux/X11/PresentClock.h"

#include <gtest/gtest.h>

namespace {

MonotonicTime at(qint64 msecs)
{
    return MonotonicTime::fromMSecs(msecs);
}

} // namespace

// A frame maps to the first refresh at or after its time, never to one
// before it: from a refresh at 1 s (count 60), one every sixtieth of a
// second until another refresh measured the interval.
TEST(PresentClock, AFrameShowsAtTheFirstRefreshAtOrAfterItsTime)
{
    struct Case {
        const char *name;
        qint64 msecs;
        quint64 msc;
    };
    const Case cases[] = {
        {"at the refresh", 1000, 60},
        {"just after it: the next", 1001, 61},
        {"just before the next", 1016, 61},
        {"just after the next", 1017, 62},
        {"a second later", 1990, 120},
        {"before the refresh known", 990, 60},
        {"a refresh earlier", 983, 59},
        {"before the counter began", -1000, 0},
    };
    PresentClock clock;
    EXPECT_FALSE(clock.isKnown());
    clock.learn({1'000'000, 60});
    ASSERT_TRUE(clock.isKnown());
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clock.mscAt(at(row.msecs)), row.msc);
    }
}

// The interval is measured between two refreshes (a screen at 75 Hz here),
// and kept when the counter did not run at a screen's pace in between: it
// stood still while the screen slept, or jumped as the window went to
// another screen. Frames map from the latest refresh.
TEST(PresentClock, TheIntervalIsMeasuredAndKeptThroughAStoppedOrJumpingCounter)
{
    PresentClock clock;
    clock.learn({1'000'000, 60});
    clock.learn({2'000'000, 135});
    EXPECT_NEAR(clock.interval(), 1e6 / 75, 0.01);
    EXPECT_EQ(clock.mscAt(at(2100)), 143u);

    clock.learn({30'000'000, 135});
    EXPECT_NEAR(clock.interval(), 1e6 / 75, 0.01) << "a counter that stood still";
    EXPECT_EQ(clock.mscAt(at(30'030)), 138u);

    clock.learn({40'000'000, 5'000'000});
    EXPECT_NEAR(clock.interval(), 1e6 / 75, 0.01) << "a counter that jumped";
    EXPECT_EQ(clock.mscAt(at(40'000)), 5'000'000u);

    clock.learn({41'000'000, 5'000'060});
    EXPECT_NEAR(clock.interval(), 1e6 / 60, 0.01) << "measured again";
}

// A refresh is asked for at once, a second after the first (whose interval
// is a guess), then every minute.
TEST(PresentClock, RefreshesAreAskedForRarely)
{
    PresentClock clock;
    EXPECT_TRUE(clock.wantsRefresh(at(500)));
    clock.learn({1'000'000, 60});
    EXPECT_FALSE(clock.wantsRefresh(at(1999)));
    EXPECT_TRUE(clock.wantsRefresh(at(2000)));
    clock.learn({2'000'000, 120});
    EXPECT_FALSE(clock.wantsRefresh(at(3000)));
    EXPECT_FALSE(clock.wantsRefresh(at(61'999)));
    EXPECT_TRUE(clock.wantsRefresh(at(62'000)));
}
