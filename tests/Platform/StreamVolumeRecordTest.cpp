#include "Platform/Linux/Sound/StreamVolumeRecord.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Contents = StreamVolumeRecord::Contents;

TEST(StreamVolumeRecordTest, WhatIsWrittenReadsBack)
{
    const Contents contents{{{7, 1234, {52016, 52016}, {65536, 65536}}, {0, 99, {0}, {131072}}},
                            {{"sink-input-by-application-name:Player", "front-left,front-right", {65536, 65536}, true, {{52016, 52016}, {0, 0}}},
                             {"sink-input-by-media-role:music", "mono", {30000}, false, {}}}};
    EXPECT_EQ(StreamVolumeRecord::parse(StreamVolumeRecord::serialize(contents)), contents);
    EXPECT_EQ(StreamVolumeRecord::parse(StreamVolumeRecord::serialize({})), Contents());
    // A record written before applications were kept.
    EXPECT_EQ(StreamVolumeRecord::parse(R"({"streams":[{"index":7,"processIdentifier":1234,"written":[1],"own":[2]}]})"),
              (Contents{{{7, 1234, {1}, {2}}}, {}}));
}

// An own level with a silent channel beside a sounding one is what a
// channel-count mismatch made of a level: it reads evened, as do the scaled
// levels of applications; the level written to a stream reads as it is,
// since that is what the stream carries.
TEST(StreamVolumeRecordTest, OwnLevelsWithASilentChannelBesideASoundingOneReadEvened)
{
    const struct {
        const char *name;
        const char *channelMap;
        QList<quint32> levels;
        QList<quint32> read;
    } cases[] = {
        {"the right channel silent", "front-left,front-right", {65536, 0}, {65536, 65536}},
        {"the left channel silent", "front-left,front-right", {0, 30000}, {30000, 30000}},
        {"two of six channels sounding", "front-left,front-right,rear-left,rear-right,front-center,lfe", {40000, 20000, 0, 0, 0, 0},
         {40000, 40000, 40000, 40000, 40000, 40000}},
        {"a balance with no silent channel", "front-left,front-right", {40000, 20000}, {40000, 20000}},
        {"silence on every channel, as a user's mute", "front-left,front-right", {0, 0}, {0, 0}},
        {"one channel", "mono", {30000}, {30000}},
    };
    const auto json = [](const QList<quint32> &levels) {
        QStringList numbers;
        for (const quint32 level : levels)
            numbers.append(QString::number(level));
        return QStringLiteral("[%1]").arg(numbers.join(QLatin1Char(','))).toUtf8();
    };
    for (const auto &row : cases) {
        const QByteArray levels = json(row.levels);
        const std::optional<Contents> parsed = StreamVolumeRecord::parse(
            R"({"streams":[{"index":7,"processIdentifier":1234,"written":)" + levels + R"(,"own":)" + levels + R"(}],)"
            + R"("applications":[{"key":"sink-input-by-media-role:video","channelMap":")" + row.channelMap + R"(","own":)" + levels
            + R"(,"muted":false,"written":[)" + levels + "]}]}");
        ASSERT_TRUE(parsed) << row.name;
        EXPECT_EQ(parsed->streams, QList<ScaledStreamEntry>({{7, 1234, row.levels, row.read}})) << row.name;
        EXPECT_EQ(parsed->applications,
                  QList<RememberedLevelEntry>({{"sink-input-by-media-role:video", row.channelMap, row.read, false, {row.read}}}))
            << row.name;
    }
}

TEST(StreamVolumeRecordTest, ARecordThatIsNoneReadsAsNothing)
{
    for (const char *contents : {"", "not json", "[]", "{}", R"({"streams":{}})", R"({"streams":"none"})"})
        EXPECT_EQ(StreamVolumeRecord::parse(contents), std::nullopt) << contents;
}

// One good entry beside each bad one: only the good one is kept.
TEST(StreamVolumeRecordTest, EntriesThatAreNotWholeAreLeftOut)
{
    const struct {
        const char *name;
        const char *entry;
    } cases[] = {
        {"not an object", R"(3)"},
        {"no index", R"({"processIdentifier":5,"written":[1],"own":[2]})"},
        {"negative index", R"({"index":-1,"processIdentifier":5,"written":[1],"own":[2]})"},
        {"fractional index", R"({"index":1.5,"processIdentifier":5,"written":[1],"own":[2]})"},
        {"invalid index", R"({"index":4294967295,"processIdentifier":5,"written":[1],"own":[2]})"},
        {"index as text", R"({"index":"1","processIdentifier":5,"written":[1],"own":[2]})"},
        {"no process", R"({"index":1,"written":[1],"own":[2]})"},
        {"process too large", R"({"index":1,"processIdentifier":4294967296,"written":[1],"own":[2]})"},
        {"no channels", R"({"index":1,"processIdentifier":5,"written":[],"own":[]})"},
        {"channels differ", R"({"index":1,"processIdentifier":5,"written":[1,1],"own":[2]})"},
        {"volume past the maximum", R"({"index":1,"processIdentifier":5,"written":[1],"own":[2147483648]})"},
        {"negative volume", R"({"index":1,"processIdentifier":5,"written":[-1],"own":[2]})"},
        {"fractional volume", R"({"index":1,"processIdentifier":5,"written":[0.5],"own":[2]})"},
        {"volume as text", R"({"index":1,"processIdentifier":5,"written":["1"],"own":[2]})"},
        {"more channels than a stream has",
         R"({"index":1,"processIdentifier":5,"written":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],)"
         R"("own":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})"},
    };
    const QByteArray good = R"({"index":2,"processIdentifier":6,"written":[3,4],"own":[5,6]})";
    for (const auto &row : cases) {
        const std::optional<Contents> parsed = StreamVolumeRecord::parse(QByteArray(R"({"streams":[)") + row.entry + "," + good + "]}");
        ASSERT_TRUE(parsed) << row.name;
        EXPECT_EQ(parsed->streams, QList<ScaledStreamEntry>({{2, 6, {3, 4}, {5, 6}}})) << row.name;
    }
}

// One good application beside each bad one: only the good one is kept.
TEST(StreamVolumeRecordTest, ApplicationsThatAreNotWholeAreLeftOut)
{
    const struct {
        const char *name;
        const char *entry;
    } cases[] = {
        {"not an object", R"("x")"},
        {"no key", R"({"channelMap":"mono","own":[1],"muted":false,"written":[]})"},
        {"empty key", R"({"key":"","channelMap":"mono","own":[1],"muted":false,"written":[]})"},
        {"no channel map", R"({"key":"k","own":[1],"muted":false,"written":[]})"},
        {"a channel map that is none", R"({"key":"k","channelMap":"sideways","own":[1],"muted":false,"written":[]})"},
        {"channels differ from the map", R"({"key":"k","channelMap":"mono","own":[1,1],"muted":false,"written":[]})"},
        {"no own level", R"({"key":"k","channelMap":"mono","muted":false,"written":[]})"},
        {"own level past the maximum", R"({"key":"k","channelMap":"mono","own":[2147483648],"muted":false,"written":[]})"},
        {"mute as a number", R"({"key":"k","channelMap":"mono","own":[1],"muted":0,"written":[]})"},
    };
    const QByteArray good = R"({"key":"good","channelMap":"mono","own":[5],"muted":true,"written":[[1],[1,2],[-3],[4]]})";
    for (const auto &row : cases) {
        const std::optional<Contents> parsed = StreamVolumeRecord::parse(QByteArray(R"({"streams":[],"applications":[)") + row.entry + "," + good + "]}");
        ASSERT_TRUE(parsed) << row.name;
        // Written levels that are not whole or have other channels are left
        // out of the good one.
        EXPECT_EQ(parsed->applications, QList<RememberedLevelEntry>({{"good", "mono", {5}, true, {{1}, {4}}}})) << row.name;
    }
}

} // namespace
