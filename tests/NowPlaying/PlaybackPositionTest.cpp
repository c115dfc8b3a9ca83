#include "NowPlaying/PlaybackPosition.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(PlaybackPositionTest, WhatTheBarAndItsTimesShow)
{
    struct Case {
        const char *name;
        double duration;
        double elapsed;
        std::optional<double> drag;
        double length;
        double fraction;
        const char *elapsedText;
        const char *remainingText;
    };
    const Case cases[] = {
        {"a song in its middle", 200, 50, std::nullopt, 200, 0.25, "0:50", "-2:30"},
        {"no length: a bar of one second", 0, 0, std::nullopt, 1, 0, "0:00", "-0:01"},
        {"no length, playing on", 0, 42, std::nullopt, 1, 1, "0:42", "-0:00"},
        {"a live stream's negative length", -1, 7, std::nullopt, 1, 1, "0:07", "-0:00"},
        {"a length that is no number: no length", nan, 7, std::nullopt, 1, 1, "0:07", "-0:00"},
        {"a length under a second", 0.4, 0.25, std::nullopt, 1, 0.25, "0:00", "-0:00"},
        {"past the end: a full bar, nothing left", 200, 250, std::nullopt, 200, 1, "4:10", "-0:00"},
        {"a negative position reads as the start", 200, -3, std::nullopt, 200, 0, "0:00", "-3:23"},
        {"a position that is no number", 200, nan, std::nullopt, 200, 0, "0:00", "-0:00"},
        {"an infinite position", 200, infinity, std::nullopt, 200, 1, "0:00", "-0:00"},
        {"times round down, the time left too", 200, 59.9, std::nullopt, 200, 59.9 / 200, "0:59", "-2:20"},
        {"a whole minute", 200, 60, std::nullopt, 200, 0.3, "1:00", "-2:20"},
        {"no hours field", 3725, 3725, std::nullopt, 3725, 1, "62:05", "-0:00"},
        {"a drag shows the pointer's place", 200, 10, 0.75, 200, 0.75, "2:30", "-0:50"},
        {"a drag on a song without a length", 0, 30, 0.5, 1, 0.5, "0:00", "-0:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaybackPosition::Shown shown = PlaybackPosition::shown(c.duration, c.elapsed, c.drag);
        EXPECT_DOUBLE_EQ(shown.length, c.length);
        EXPECT_FALSE(std::isnan(shown.fraction));
        EXPECT_DOUBLE_EQ(shown.fraction, c.fraction);
        EXPECT_EQ(shown.elapsedText, QString::fromUtf8(c.elapsedText));
        EXPECT_EQ(shown.remainingText, QString::fromUtf8(c.remainingText));
    }
}

TEST(PlaybackPositionTest, SeekTargets)
{
    struct Case {
        const char *name;
        double fraction;
        double duration;
        double target;
    };
    const Case cases[] = {
        {"three quarters of a song", 0.75, 200, 150},
        {"the end", 1, 200, 200},
        {"beyond the end of the bar", 1.5, 200, 200},
        {"before its start", -0.5, 200, 0},
        {"a fraction that is no number", nan, 200, 0},
        {"no length: the one-second bar", 0.5, 0, 0.5},
        {"a live stream", 0.5, -1, 0.5},
        {"a length that is no number: the one-second bar", 0.5, nan, 0.5},
        {"a length no player has", 1, 1e300, PlaybackPosition::longestSeek},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double target = PlaybackPosition::seekTarget(c.fraction, c.duration);
        EXPECT_TRUE(std::isfinite(target));
        EXPECT_DOUBLE_EQ(target, c.target);
    }
    // A release where the pointer is seeks where the bar and the times showed.
    const double fraction = PlaybackPosition::pointerFraction(150, 200);
    EXPECT_DOUBLE_EQ(PlaybackPosition::seekTarget(fraction, 200), PlaybackPosition::shown(200, 0, fraction).position);
}

} // namespace
