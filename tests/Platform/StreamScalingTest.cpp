#include "Platform/Linux/StreamScaling.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using StreamScaling::RememberedLevel;
using StreamScaling::Scale;
using StreamScaling::Stream;

pa_cvolume volume(std::initializer_list<pa_volume_t> channels)
{
    return StreamScaling::volumeOf(QList<quint32>(channels));
}

pa_cvolume stereo(pa_volume_t level)
{
    return volume({level, level});
}

pa_channel_map stereoMap()
{
    pa_channel_map map;
    return *pa_channel_map_init_stereo(&map);
}

pa_channel_map monoMap()
{
    pa_channel_map map;
    return *pa_channel_map_init_mono(&map);
}

const pa_volume_t half = pa_sw_volume_from_linear(0.5);
const pa_volume_t quarter = pa_sw_volume_from_linear(0.25);
constexpr pa_volume_t own = 40000;
const pa_volume_t ownAtHalf = pa_sw_volume_multiply(own, half);
const pa_volume_t ownAtQuarter = pa_sw_volume_multiply(own, quarter);

RememberedLevel remembered(pa_cvolume ownLevel, pa_channel_map map, QList<QList<quint32>> written)
{
    RememberedLevel level;
    level.own = ownLevel;
    level.channelMap = map;
    level.written = written;
    level.needsWriteBack = true;
    return level;
}

TEST(StreamScalingTest, NextScale)
{
    const struct {
        const char *name;
        std::optional<Scale> before;
        Stream stream;
        std::optional<RememberedLevel> level;
        std::optional<pa_volume_t> factor;
        Scale scale;
        bool isOwnTaken;
    } cases[] = {
        {"a new stream is scaled from its level", std::nullopt, {stereo(own), stereoMap()}, std::nullopt, half,
         {stereo(own), stereo(ownAtHalf), half}, true},
        {"a new stream at a level written to an earlier stream of its application is scaled from the application's own level", std::nullopt,
         {stereo(ownAtHalf), stereoMap()}, remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}), half,
         {stereo(own), stereo(ownAtHalf), half}, true},
        {"a new stream at another level of a known application keeps its level", std::nullopt, {stereo(30000), stereoMap()},
         remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}), half, {stereo(30000), stereo(pa_sw_volume_multiply(30000, half)), half}, true},
        {"the remembered own level is put on the new stream's channels", std::nullopt, {volume({ownAtHalf}), monoMap()},
         remembered(stereo(own), stereoMap(), {{ownAtHalf}}), half, {volume({own}), volume({ownAtHalf}), half}, true},
        {"a remembered own level that fits no channels of the stream is not used", std::nullopt, {volume({ownAtHalf}), monoMap()},
         remembered(stereo(own), pa_channel_map{}, {{ownAtHalf}}), half,
         {volume({ownAtHalf}), volume({pa_sw_volume_multiply(ownAtHalf, half)}), half}, true},
        {"a scaled stream nobody changed keeps its scale", Scale{stereo(own), stereo(ownAtHalf), half}, {stereo(ownAtHalf), stereoMap()}, std::nullopt, half,
         {stereo(own), stereo(ownAtHalf), half}, false},
        {"a new gain scales the own level again", Scale{stereo(own), stereo(ownAtHalf), half}, {stereo(ownAtHalf), stereoMap()}, std::nullopt, quarter,
         {stereo(own), stereo(ownAtQuarter), quarter}, false},
        {"a user's change is the own level under the gain", Scale{stereo(own), stereo(ownAtHalf), half}, {volume({20000, 10000}), stereoMap()},
         remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}), half,
         {volume({pa_sw_volume_divide(20000, half), pa_sw_volume_divide(10000, half)}), volume({20000, 10000}), half}, true},
        {"a user's change to a silenced stream is its own level", Scale{stereo(own), stereo(PA_VOLUME_MUTED), PA_VOLUME_MUTED}, {stereo(20000), stereoMap()},
         std::nullopt, PA_VOLUME_MUTED, {stereo(20000), stereo(PA_VOLUME_MUTED), PA_VOLUME_MUTED}, true},
        {"the server restoring the own level is scaled again", Scale{stereo(own), stereo(ownAtHalf), half}, {stereo(own), stereoMap()},
         remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}), half, {stereo(own), stereo(ownAtHalf), half}, true},
        {"the server restoring an older written level is scaled from the own level", Scale{stereo(own), stereo(ownAtQuarter), quarter},
         {stereo(ownAtHalf), stereoMap()}, remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}, {ownAtQuarter, ownAtQuarter}}), quarter,
         {stereo(own), stereo(ownAtQuarter), quarter}, true},
        {"the own level restored on other channels", Scale{volume({own}), volume({ownAtHalf}), half}, {volume({own}), monoMap()},
         remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}), half, {volume({own}), volume({ownAtHalf}), half}, true},
        {"any change just after the stream appeared is the server's restore", Scale{stereo(own), stereo(ownAtHalf), half},
         {stereo(30000), stereoMap(), true}, std::nullopt, half, {stereo(30000), stereo(pa_sw_volume_multiply(30000, half)), half}, true},
        {"the end of the tap gives the own level back", Scale{stereo(own), stereo(ownAtHalf), half}, {stereo(ownAtHalf), stereoMap()}, std::nullopt,
         std::nullopt, {stereo(own), stereo(ownAtHalf), half}, false},
        {"the end of the tap after a user's change gives the changed level back", Scale{stereo(own), stereo(ownAtHalf), half},
         {stereo(20000), stereoMap()}, std::nullopt, std::nullopt, {stereo(pa_sw_volume_divide(20000, half)), stereo(20000), half}, true},
    };
    for (const auto &row : cases) {
        const StreamScaling::Step step = StreamScaling::next(row.before, row.stream, row.level ? &*row.level : nullptr, row.factor);
        EXPECT_EQ(StreamScaling::levelsOf(step.scale.own), StreamScaling::levelsOf(row.scale.own)) << row.name;
        EXPECT_EQ(StreamScaling::levelsOf(step.scale.written), StreamScaling::levelsOf(row.scale.written)) << row.name;
        EXPECT_EQ(step.scale.factor, row.scale.factor) << row.name;
        EXPECT_EQ(step.isOwnTaken, row.isOwnTaken) << row.name;
    }
}

TEST(StreamScalingTest, WrittenLevelsOnRecord)
{
    using Levels = QList<QList<quint32>>;
    const struct {
        const char *name;
        Levels written;
        bool needsWriteBack;
        QList<quint32> noted;
        Levels after;
        bool isChanged;
    } cases[] = {
        {"a first level", {}, false, {1, 1}, {{1, 1}}, true},
        {"the newest level again", {{2}, {1}}, true, {1}, {{2}, {1}}, false},
        {"the newest level again once written back", {{2}, {1}}, false, {1}, {{2}, {1}}, true},
        {"an older level becomes the newest", {{1}, {2}}, true, {1}, {{2}, {1}}, true},
        {"the oldest goes past eight", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}, true, {9}, {{2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}, true},
    };
    for (const auto &row : cases) {
        RememberedLevel level;
        level.written = row.written;
        level.needsWriteBack = row.needsWriteBack;
        EXPECT_EQ(level.noteWritten(StreamScaling::volumeOf(row.noted)), row.isChanged) << row.name;
        EXPECT_EQ(level.written, row.after) << row.name;
        EXPECT_TRUE(level.needsWriteBack) << row.name;
    }
}

} // namespace
