#include "Platform/Fake/FakePlatform.h"
#include "Support/Subscription.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// One observation of a platform service: how to start it with a handler, and
// how the fake reports the change it observes.
struct ObservationCase {
    const char *name;
    std::function<std::optional<Subscription>(FakePlatform &, std::function<void()>)> observe;
    std::function<void(FakePlatform &)> change;
};

const QString notifyName = QStringLiteral("com.brenvask.Quib.notify");

const ObservationCase observationCases[] = {
    {"DistributedNotifications::observe",
     [](FakePlatform &platform, std::function<void()> handler) {
         return platform.notifications.observe(notifyName, [handler](const DistributedNotifications::Notification &) { handler(); });
     },
     [](FakePlatform &platform) { platform.notifications.deliver({notifyName, QString(), DistributedNotifications::UserInfo()}); }},
    {"DistributedNotifications::observeReopen",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.notifications.observeReopen(handler); },
     [](FakePlatform &platform) { platform.notifications.reopen(); }},
    {"DistributedNotifications::observeMicrophoneToggle",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.notifications.observeMicrophoneToggle(handler); },
     [](FakePlatform &platform) { platform.notifications.toggleMicrophone(); }},
    {"EventStore::observeChanges", [](FakePlatform &platform, std::function<void()> handler) { return platform.eventStore.observeChanges(handler); },
     [](FakePlatform &platform) { platform.eventStore.change(); }},
    {"LocationProvider::observeAuthorization",
     [](FakePlatform &platform, std::function<void()> handler) {
         return platform.location.observeAuthorization([handler](LocationProvider::AuthorizationStatus) { handler(); });
     },
     [](FakePlatform &platform) { platform.location.authorize(LocationProvider::AuthorizationStatus::denied); }},
    {"Pointer::observeMotion",
     [](FakePlatform &platform, std::function<void()> handler) {
         platform.pointer.reportsMotion = true;
         return platform.pointer.observeMotion(handler);
     },
     [](FakePlatform &platform) { platform.pointer.move(QPoint(10, 20)); }},
    {"PowerSources::observeChanges", [](FakePlatform &platform, std::function<void()> handler) { return platform.powerSources.observeChanges(handler); },
     [](FakePlatform &platform) { platform.powerSources.setBattery(FakePowerSources::batteryAt(50, true)); }},
    {"PowerSources::observeLowPowerMode",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.powerSources.observeLowPowerMode(handler); },
     [](FakePlatform &platform) { platform.powerSources.setLowPowerMode(true); }},
    {"Screens::observeChanges", [](FakePlatform &platform, std::function<void()> handler) { return platform.screens.observeChanges(handler); },
     [](FakePlatform &platform) { platform.screens.setScreens({FakeScreens::screen(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 32)}); }},
    {"SessionLock::observe",
     [](FakePlatform &platform, std::function<void()> handler) {
         return platform.sessionLock.observe([handler](SessionLock::Change) { handler(); });
     },
     [](FakePlatform &platform) { platform.sessionLock.lock(); }},
    {"WindowServer::observeActivation",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.windowServer.observeActivation(handler); },
     [](FakePlatform &platform) { platform.windowServer.activate(); }},
    {"WindowServer::observeFullscreenStates",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.windowServer.observeFullscreenStates(handler); },
     [](FakePlatform &platform) { platform.windowServer.changeFullscreenState(); }},
    {"WindowServer::observeStacking", [](FakePlatform &platform, std::function<void()> handler) { return platform.windowServer.observeStacking(handler); },
     [](FakePlatform &platform) { platform.windowServer.restack(); }},
    {"WindowServer::observeCompositor",
     [](FakePlatform &platform, std::function<void()> handler) { return platform.windowServer.observeCompositor(handler); },
     [](FakePlatform &platform) { platform.windowServer.setCompositor(false); }},
    {"Workspace::observeWake", [](FakePlatform &platform, std::function<void()> handler) { return platform.workspace.observeWake(handler); },
     [](FakePlatform &platform) { platform.workspace.wake(); }},
};

class FakeObservationTest : public ::testing::TestWithParam<ObservationCase> {};

} // namespace

TEST_P(FakeObservationTest, AnEndedSubscriptionIsNeverCalledWhileOthersStillHear)
{
    FakePlatform platform;
    int ended = 0;
    int kept = 0;
    std::optional<Subscription> ending = GetParam().observe(platform, [&] { ++ended; });
    const std::optional<Subscription> keeping = GetParam().observe(platform, [&] { ++kept; });
    ASSERT_TRUE(ending && keeping);
    GetParam().change(platform);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kept, 1);

    ending.reset();
    GetParam().change(platform);

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kept, 2);
}

TEST_P(FakeObservationTest, ASubscriptionOutlivesItsService)
{
    auto platform = std::make_unique<FakePlatform>();
    const auto captured = std::make_shared<int>();
    std::optional<Subscription> subscription = GetParam().observe(*platform, [captured] {});
    ASSERT_TRUE(subscription);
    EXPECT_GT(captured.use_count(), 1);

    platform.reset();
    EXPECT_EQ(captured.use_count(), 1);
    subscription.reset();
}

INSTANTIATE_TEST_SUITE_P(EveryObservation, FakeObservationTest, ::testing::ValuesIn(observationCases), [](const auto &info) {
    std::string name = info.param.name;
    std::erase(name, ':');
    return name;
});
