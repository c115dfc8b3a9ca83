#include "NowPlaying/PlaybackPosition.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(PlaybackPositionTest, WhatTheBarAndItsTimesShow)
{
    struct Case {
        const char *name;
        double duration;
        double elapsed;
        std::optional<double> drag = std::nullopt;
        double length;
        double fraction;
        const char *elapsedText;
        const char *remainingText;
    };
    const Case cases[] = {
        {.name = "a song in its middle", .duration = 200, .elapsed = 50, .length = 200, .fraction = 0.25, .elapsedText = "0:50", .remainingText = "-2:30"},
        {.name = "no length: a bar of one second", .duration = 0, .elapsed = 0, .length = 1, .fraction = 0, .elapsedText = "0:00", .remainingText = "-0:01"},
        {.name = "no length, playing on", .duration = 0, .elapsed = 42, .length = 1, .fraction = 1, .elapsedText = "0:42", .remainingText = "-0:00"},
        {.name = "a live stream's negative length", .duration = -1, .elapsed = 7, .length = 1, .fraction = 1, .elapsedText = "0:07", .remainingText = "-0:00"},
        {.name = "a length that is no number: no length", .duration = nan, .elapsed = 7, .length = 1, .fraction = 1, .elapsedText = "0:07", .remainingText = "-0:00"},
        {.name = "a length under a second", .duration = 0.4, .elapsed = 0.25, .length = 1, .fraction = 0.25, .elapsedText = "0:00", .remainingText = "-0:00"},
        {.name = "past the end: a full bar, nothing left", .duration = 200, .elapsed = 250, .length = 200, .fraction = 1, .elapsedText = "4:10", .remainingText = "-0:00"},
        {.name = "a negative position reads as the start", .duration = 200, .elapsed = -3, .length = 200, .fraction = 0, .elapsedText = "0:00", .remainingText = "-3:23"},
        {.name = "a position that is no number", .duration = 200, .elapsed = nan, .length = 200, .fraction = 0, .elapsedText = "0:00", .remainingText = "-0:00"},
        {.name = "an infinite position", .duration = 200, .elapsed = infinity, .length = 200, .fraction = 1, .elapsedText = "0:00", .remainingText = "-0:00"},
        {.name = "times round down, the time left too", .duration = 200, .elapsed = 59.9, .length = 200, .fraction = 59.9 / 200, .elapsedText = "0:59", .remainingText = "-2:20"},
        {.name = "a whole minute", .duration = 200, .elapsed = 60, .length = 200, .fraction = 0.3, .elapsedText = "1:00", .remainingText = "-2:20"},
        {.name = "no hours field", .duration = 3725, .elapsed = 3725, .length = 3725, .fraction = 1, .elapsedText = "62:05", .remainingText = "-0:00"},
        {.name = "a drag shows the pointer's place", .duration = 200, .elapsed = 10, .drag = 0.75, .length = 200, .fraction = 0.75, .elapsedText = "2:30", .remainingText = "-0:50"},
        {.name = "a drag on a song without a length", .duration = 0, .elapsed = 30, .drag = 0.5, .length = 1, .fraction = 0.5, .elapsedText = "0:00", .remainingText = "-0:00"},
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

TEST(PlaybackPositionTest, UntilTheTimesChange)
{
    struct Case {
        const char *name;
        double duration;
        double position;
        double rate;
        std::optional<double> until;
    };
    const Case cases[] = {
        {"within a second: the elapsed time's next second", 200, 10.25, 1, 0.75},
        {"a length with a fraction: the time left turns first", 200.5, 10.25, 1, 0.25},
        {"on a whole second of the time left: it turns at once", 200, 10, 1, 0},
        {"twice as fast", 200, 10.25, 2, 0.375},
        {"half as fast", 200, 10.25, 0.5, 1.5},
        {"played backwards: the time left turns first", 200.5, 10.75, -1, 0.25},
        {"played backwards: the elapsed time turns first", 200, 10.25, -1, 0.25},
        {"the last part of a second before the end", 200, 199.6, 1, 0.4},
        {"a song under a second: no time turns, the bar reaches its end", 0.4, 0.1, 1, 0.3},
        {"a position before the start counts from the start", 200.5, -3, 1, 0.5},
        {"at the end", 200, 200, 1, std::nullopt},
        {"past the end", 200, 250, 1, std::nullopt},
        {"at the start, played backwards", 200, 0, -1, std::nullopt},
        {"no length", 0, 5, 1, std::nullopt},
        {"a live stream's negative length", -1, 5, 1, std::nullopt},
        {"a length that is no number", nan, 5, 1, std::nullopt},
        {"an infinite length", infinity, 5, 1, std::nullopt},
        {"a position that is no number", 200, nan, 1, std::nullopt},
        {"an infinite position", 200, infinity, 1, std::nullopt},
        {"a rate of 0", 200, 10.25, 0, std::nullopt},
        {"a rate that is no number", 200, 10.25, nan, std::nullopt},
    };
    // Long enough to cross no second beyond the next.
    constexpr double moment = 1e-6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> until = PlaybackPosition::untilTimesChange(c.duration, c.position, c.rate);
        ASSERT_EQ(until.has_value(), c.until.has_value());
        if (!until)
            continue;
        EXPECT_NEAR(*until, *c.until, 1e-9);
        // Nothing shown changes before then; after it a time has turned, or
        // the position stands at an end of the song.
        const auto texts = [&](double seconds) {
            const double at = std::clamp(c.position + c.rate * seconds, 0.0, c.duration);
            const PlaybackPosition::Shown shown = PlaybackPosition::shown(c.duration, at, std::nullopt);
            return std::pair{shown.elapsedText, shown.remainingText};
        };
        if (*until > moment)
            EXPECT_EQ(texts(*until - moment), texts(0));
        const double after = c.position + c.rate * (*until + moment);
        EXPECT_TRUE(texts(*until + moment) != texts(0) || after >= c.duration || after <= 0);
    }
}

} // namespace
