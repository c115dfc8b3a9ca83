#include "Platform/Linux/Sound/StreamScaling.h"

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

pa_channel_map surroundMap()
{
    pa_channel_map map;
    return *pa_channel_map_init_auto(&map, 6, PA_CHANNEL_MAP_DEFAULT);
}

pa_cvolume surround(pa_volume_t level)
{
    return volume({level, level, level, level, level, level});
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

// A stream's next scale: from what it had (`before`), what it shows now,
// the server's memory of its key and the tap's factor.
struct NextCase {
    const char *name;
    std::optional<Scale> before = std::nullopt;
    Stream stream;
    std::optional<RememberedLevel> level = std::nullopt;
    std::optional<pa_volume_t> factor;
    Scale scale;
    bool isOwnTaken;
};

void expectNext(const NextCase &row)
{
    const StreamScaling::Step step = StreamScaling::next(row.before, row.stream, row.level ? &*row.level : nullptr, row.factor);
    EXPECT_EQ(StreamScaling::levelsOf(step.scale.own), StreamScaling::levelsOf(row.scale.own)) << row.name;
    EXPECT_EQ(StreamScaling::levelsOf(step.scale.written), StreamScaling::levelsOf(row.scale.written)) << row.name;
    EXPECT_EQ(step.scale.factor, row.scale.factor) << row.name;
    EXPECT_EQ(step.isOwnTaken, row.isOwnTaken) << row.name;
}

TEST(StreamScalingTest, NextScale)
{
    const NextCase cases[] = {
        {.name = "a new stream is scaled from its level",
         .stream = {.volume = stereo(own), .channelMap = stereoMap()},
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "a new stream at a level written to an earlier stream of its application is scaled from the application's own level",
         .stream = {.volume = stereo(ownAtHalf), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "a new stream at another level of a known application keeps its level",
         .stream = {.volume = stereo(30000), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(30000), .written = stereo(pa_sw_volume_multiply(30000, half)), .factor = half},
         .isOwnTaken = true},
        {.name = "the remembered own level is put on the new stream's channels",
         .stream = {.volume = volume({ownAtHalf}), .channelMap = monoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf}}),
         .factor = half,
         .scale = {.own = volume({own}), .written = volume({ownAtHalf}), .factor = half},
         .isOwnTaken = true},
        {.name = "a remembered own level that fits no channels of the stream is not used",
         .stream = {.volume = volume({ownAtHalf}), .channelMap = monoMap()},
         .level = remembered(stereo(own), pa_channel_map{}, {{ownAtHalf}}),
         .factor = half,
         .scale = {.own = volume({ownAtHalf}), .written = volume({pa_sw_volume_multiply(ownAtHalf, half)}), .factor = half},
         .isOwnTaken = true},
        {.name = "a scaled stream nobody changed keeps its scale",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(ownAtHalf), .channelMap = stereoMap()},
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = false},
        {.name = "a new gain scales the own level again",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(ownAtHalf), .channelMap = stereoMap()},
         .factor = quarter,
         .scale = {.own = stereo(own), .written = stereo(ownAtQuarter), .factor = quarter},
         .isOwnTaken = false},
        {.name = "a user's change is the own level under the gain",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = volume({20000, 10000}), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = volume({pa_sw_volume_divide(20000, half), pa_sw_volume_divide(10000, half)}), .written = volume({20000, 10000}), .factor = half},
         .isOwnTaken = true},
        {.name = "a user's change to a silenced stream is its own level",
         .before = Scale{.own = stereo(own), .written = stereo(PA_VOLUME_MUTED), .factor = PA_VOLUME_MUTED},
         .stream = {.volume = stereo(20000), .channelMap = stereoMap()},
         .factor = PA_VOLUME_MUTED,
         .scale = {.own = stereo(20000), .written = stereo(PA_VOLUME_MUTED), .factor = PA_VOLUME_MUTED},
         .isOwnTaken = true},
        {.name = "the server restoring the own level is scaled again",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(own), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "the server restoring an older written level is scaled from the own level",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtQuarter), .factor = quarter},
         .stream = {.volume = stereo(ownAtHalf), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}, {ownAtQuarter, ownAtQuarter}}),
         .factor = quarter,
         .scale = {.own = stereo(own), .written = stereo(ownAtQuarter), .factor = quarter},
         .isOwnTaken = true},
        {.name = "the own level restored on other channels",
         .before = Scale{.own = volume({own}), .written = volume({ownAtHalf}), .factor = half},
         .stream = {.volume = volume({own}), .channelMap = monoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = volume({own}), .written = volume({ownAtHalf}), .factor = half},
         .isOwnTaken = true},
        {.name = "any change just after the stream appeared is the server's restore",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(30000), .channelMap = stereoMap(), .isNew = true},
         .factor = half,
         .scale = {.own = stereo(30000), .written = stereo(pa_sw_volume_multiply(30000, half)), .factor = half},
         .isOwnTaken = true},
        {.name = "the end of the tap gives the own level back",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(ownAtHalf), .channelMap = stereoMap()},
         .factor = std::nullopt,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = false},
        {.name = "the end of the tap after a user's change gives the changed level back",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(20000), .channelMap = stereoMap()},
         .factor = std::nullopt,
         .scale = {.own = stereo(pa_sw_volume_divide(20000, half)), .written = stereo(20000), .factor = half},
         .isOwnTaken = true},
    };
    for (const NextCase &row : cases)
        expectNext(row);
}

TEST(StreamScalingTest, ALevelWithASilentChannelBesideASoundingOneIsEvened)
{
    const struct {
        const char *name;
        QList<quint32> levels;
        QList<quint32> evened;
    } cases[] = {
        {"no channels", {}, {}},
        {"one channel", {30000}, {30000}},
        {"one channel silent", {0}, {0}},
        {"the same level on every channel", {30000, 30000}, {30000, 30000}},
        {"a balance with no silent channel", {40000, 20000}, {40000, 20000}},
        {"silence on every channel, as a user's mute", {0, 0}, {0, 0}},
        {"a mono level on the first of two channels", {65536, 0}, {65536, 65536}},
        {"the second of two channels sounding", {0, 30000}, {30000, 30000}},
        {"a stereo level on the first two of six channels", {40000, 20000, 0, 0, 0, 0}, {40000, 40000, 40000, 40000, 40000, 40000}},
        {"one channel of six silent", {30000, 30000, 30000, 30000, 30000, 0}, {30000, 30000, 30000, 30000, 30000, 30000}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(StreamScaling::levelsOf(StreamScaling::evened(StreamScaling::volumeOf(row.levels))), row.evened) << row.name;
}

// A level of fewer channels than the stream's, as the server shows it (on
// the stream's first channels, the others silent), is never a silent
// channel of the own level: it is spread to every channel.
TEST(StreamScalingTest, NextScaleOfAStreamShowingALevelOfOtherChannels)
{
    const pa_cvolume monoOwn = volume({own});
    const NextCase cases[] = {
        {.name = "1 to 2: the remembered mono own level on the first channel is the own level on both",
         .stream = {.volume = volume({own, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         .level = remembered(monoOwn, monoMap(), {{ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "1 to 2: the mono level written to an earlier stream, on the first channel, stands for the own level on both",
         .stream = {.volume = volume({ownAtHalf, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         .level = remembered(monoOwn, monoMap(), {{ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "1 to 2 with nothing remembered: the level on both channels",
         .stream = {.volume = volume({30000, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         .factor = half,
         .scale = {.own = stereo(30000), .written = stereo(pa_sw_volume_multiply(30000, half)), .factor = half},
         .isOwnTaken = true},
        {.name = "2 to 1: the remembered stereo level written to an earlier stream stands for the own level",
         .stream = {.volume = volume({ownAtHalf}), .channelMap = monoMap(), .isNew = true},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = monoOwn, .written = volume({ownAtHalf}), .factor = half},
         .isOwnTaken = true},
        {.name = "2 to 6: the remembered stereo own level on the first two channels is the own level on all six",
         .stream = {.volume = volume({own, own, 0, 0, 0, 0}), .channelMap = surroundMap(), .isNew = true},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = surround(own), .written = surround(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "2 to 6: the stereo level written to an earlier stream, on the first two channels, stands for the own level on all six",
         .stream = {.volume = volume({ownAtHalf, ownAtHalf, 0, 0, 0, 0}), .channelMap = surroundMap(), .isNew = true},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = surround(own), .written = surround(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "a scaled stream given a level with one channel silent by the server gets the restored own level evenly",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = volume({own, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         .level = remembered(monoOwn, monoMap(), {{ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .isOwnTaken = true},
        {.name = "a scaled stream set to one channel silent by another program gets the level evenly under the gain",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = volume({20000, PA_VOLUME_MUTED}), .channelMap = stereoMap()},
         .factor = half,
         .scale = {.own = stereo(pa_sw_volume_divide(20000, half)), .written = stereo(20000), .factor = half},
         .isOwnTaken = true},
        {.name = "a scaled stream set to one channel silent as its tap ends gets the level evenly without the gain",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = volume({20000, PA_VOLUME_MUTED}), .channelMap = stereoMap()},
         .factor = std::nullopt,
         .scale = {.own = stereo(pa_sw_volume_divide(20000, half)), .written = volume({20000, PA_VOLUME_MUTED}), .factor = half},
         .isOwnTaken = true},
        {.name = "a scaled stream muted by the user on every channel stays silent",
         .before = Scale{.own = stereo(own), .written = stereo(ownAtHalf), .factor = half},
         .stream = {.volume = stereo(PA_VOLUME_MUTED), .channelMap = stereoMap()},
         .level = remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         .factor = half,
         .scale = {.own = stereo(PA_VOLUME_MUTED), .written = stereo(PA_VOLUME_MUTED), .factor = half},
         .isOwnTaken = true},
    };
    for (const NextCase &row : cases)
        expectNext(row);
}

// A new stream that no tap scales, under a key it shares with a scaled
// application, plays at the own level instead of a scaled one the server
// hands it, on every channel.
TEST(StreamScalingTest, OwnLevelInsteadOfAWrittenOne)
{
    const struct {
        const char *name;
        Stream stream;
        RememberedLevel level;
        std::optional<pa_cvolume> own;
    } cases[] = {
        {"a written level",
         {.volume = stereo(ownAtHalf), .channelMap = stereoMap(), .isNew = true},
         remembered(stereo(own), stereoMap(), {{ownAtHalf, ownAtHalf}}),
         stereo(own)},
        {"a written mono level on the first of two channels",
         {.volume = volume({ownAtHalf, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         remembered(volume({own}), monoMap(), {{ownAtHalf}}),
         stereo(own)},
        {"the own mono level on the first of two channels is no written level",
         {.volume = volume({own, PA_VOLUME_MUTED}), .channelMap = stereoMap(), .isNew = true},
         remembered(volume({own}), monoMap(), {{ownAtHalf}}),
         std::nullopt},
        {"a written level on a stream that is not new is the user's",
         {.volume = volume({ownAtHalf, PA_VOLUME_MUTED}), .channelMap = stereoMap()},
         remembered(volume({own}), monoMap(), {{ownAtHalf}}),
         std::nullopt},
    };
    for (const auto &row : cases) {
        const std::optional<pa_cvolume> own = StreamScaling::ownInsteadOfWritten(row.stream, &row.level);
        ASSERT_EQ(own.has_value(), row.own.has_value()) << row.name;
        if (own) {
            EXPECT_EQ(StreamScaling::levelsOf(*own), StreamScaling::levelsOf(*row.own)) << row.name;
        }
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
        {.name = "a first level", .written = {}, .needsWriteBack = false, .noted = {1, 1}, .after = {{1, 1}}, .isChanged = true},
        {.name = "the newest level again", .written = {{2}, {1}}, .needsWriteBack = true, .noted = {1}, .after = {{2}, {1}}, .isChanged = false},
        {.name = "the newest level again once written back", .written = {{2}, {1}}, .needsWriteBack = false, .noted = {1}, .after = {{2}, {1}}, .isChanged = true},
        {.name = "an older level becomes the newest", .written = {{1}, {2}}, .needsWriteBack = true, .noted = {1}, .after = {{2}, {1}}, .isChanged = true},
        {.name = "the oldest goes past eight", .written = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}, .needsWriteBack = true, .noted = {9}, .after = {{2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}, .isChanged = true},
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
