#include "Audio/AppVolumeTap.h"
#include "Platform/Fake/FakeAudioSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(AppVolumeTapTest, AsksTheServerForATapOfTheApplicationsProcesses)
{
    FakeAudioSystem audio;
    auto tap = AppVolumeTap::create(audio, "org.player", {300, 100}, "speakers", 0.25f);
    ASSERT_TRUE(tap);
    ASSERT_EQ(audio.taps.size(), 1);

    const AudioTapDescription &description = audio.taps[0]->description;
    EXPECT_EQ(description.name, "Quib volume org.player");
    EXPECT_EQ(description.processObjects, (QList<AudioObjectID>{300, 100}));
    EXPECT_EQ(description.outputDevice, "speakers");
    EXPECT_EQ(description.gain, 0.25f);

    EXPECT_EQ(tap->appID(), "org.player");
    EXPECT_EQ(tap->processObjects(), (QList<AudioObjectID>{300, 100}));
    EXPECT_EQ(tap->outputUID(), "speakers");
    EXPECT_EQ(tap->gain(), 0.25f);
}

TEST(AppVolumeTapTest, ANewGainReachesTheLiveTap)
{
    FakeAudioSystem audio;
    auto tap = AppVolumeTap::create(audio, "org.player", {100}, "speakers", 1.0f);
    ASSERT_TRUE(tap);
    tap->setGain(0.25f);
    EXPECT_EQ(tap->gain(), 0.25f);
    EXPECT_EQ(audio.taps[0]->gain, 0.25f);
    tap->setGain(0.0f);
    EXPECT_EQ(audio.taps[0]->gain, 0.0f);
    EXPECT_TRUE(audio.taps[0]->isLive);
    EXPECT_EQ(audio.taps.size(), 1) << "no rebuild";
}

TEST(AppVolumeTapTest, StopsOnceAndOnDestruction)
{
    FakeAudioSystem audio;
    auto tap = AppVolumeTap::create(audio, "org.player", {100}, "speakers", 0.5f);
    ASSERT_TRUE(tap);
    tap->stop();
    EXPECT_FALSE(audio.taps[0]->isLive);
    tap->stop();
    tap->setGain(0.1f);
    EXPECT_EQ(audio.taps[0]->gain, 0.5f) << "a stopped tap tells the server nothing";

    auto other = AppVolumeTap::create(audio, "org.other", {200}, "speakers", 0.5f);
    ASSERT_TRUE(other);
    other.reset();
    EXPECT_FALSE(audio.taps[1]->isLive);
}

TEST(AppVolumeTapTest, NoTapWhenTheServerCannotMakeOne)
{
    FakeAudioSystem audio;
    audio.refusesTaps = true;
    EXPECT_EQ(AppVolumeTap::create(audio, "org.player", {100}, "speakers", 0.5f), nullptr);
    audio.refusesTaps = false;
    audio.state = AudioSystem::ConnectionState::Failed;
    EXPECT_EQ(AppVolumeTap::create(audio, "org.player", {100}, "speakers", 0.5f), nullptr);
    EXPECT_TRUE(audio.taps.isEmpty());
}

} // namespace
