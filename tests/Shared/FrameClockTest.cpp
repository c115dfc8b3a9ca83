#include "Shared/FrameClock.h"
#include "Shared/FrameTicks.h"
#include "Support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    // What happened, in order: "<name>" for a tick, "<name>!" for a
    // hand-over.
    std::vector<std::string> log;
    ManualScheduler scheduler;
    FrameClock clock{scheduler};
};

TEST_F(FrameClockTest, TheAnimationsOfAPanelTickInOnePassAndHandOverAtItsEnd)
{
    FrameTicks first(scheduler);
    FrameTicks second(scheduler);
    first.follow(&clock);
    second.follow(&clock);
    int key = 0;
    first.start([&](MonotonicTime) {
        log.push_back("first");
        clock.atPassEnd(&key, [&] { log.push_back("first!"); });
    });
    second.start([&](MonotonicTime) {
        log.push_back("second");
        // Given twice in a pass under one key: handed over once.
        clock.atPassEnd(&key, [&] { log.push_back("second!"); });
    });
    scheduler.advance(1 / Scheduler::framesPerSecond);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second!"}));

    // Outside a pass, at once.
    log.clear();
    clock.atPassEnd(&key, [&] { log.push_back("now!"); });
    EXPECT_EQ(log, std::vector<std::string>{"now!"});
}

TEST_F(FrameClockTest, ATickThatDrewAheadComesAgainWhenItsFramesRunLowOrWhenItsFramesGoStale)
{
    FrameTicks ahead(scheduler);
    FrameTicks eachFrame(scheduler);
    ahead.follow(&clock);
    eachFrame.follow(&clock);
    std::vector<MonotonicTime> aheadTicks;
    int eachFrameTicks = 0;
    ahead.start([&](MonotonicTime moment) {
        aheadTicks.push_back(moment);
        ahead.nextTickAt(moment.addMSecs(1000));
    });
    scheduler.advance(2.5);
    // 0.0, 1.0, 2.0 (and nothing between).
    EXPECT_EQ(aheadTicks.size(), 3U);
    for (size_t tick = 1; tick < aheadTicks.size(); ++tick)
        EXPECT_NEAR(aheadTicks[tick - 1].msecsTo(aheadTicks[tick]), 1000, 20);

    // Another that ticks each frame does not drag it along...
    eachFrame.start([&](MonotonicTime) { ++eachFrameTicks; });
    aheadTicks.clear();
    scheduler.advance(0.5);
    EXPECT_GE(eachFrameTicks, 28);
    EXPECT_EQ(aheadTicks.size(), 1U);
    eachFrame.stop();

    // ...and a change brings it at the next frame.
    aheadTicks.clear();
    const MonotonicTime changed = scheduler.monotonicNow();
    ahead.redrawSoon();
    scheduler.advance(1 / Scheduler::framesPerSecond);
    ASSERT_EQ(aheadTicks.size(), 1U);
    EXPECT_LE(changed.msecsTo(aheadTicks.front()), 17);
}

// Panels on two displays, whose animations started 0.3 s apart: after one
// pass they pass together, so the app wakes once for both.
TEST_F(FrameClockTest, ThePanelsOfOtherDisplaysPassWithItWhenTheirsAreDueSoon)
{
    FrameClock otherDisplay(scheduler);
    FrameTicks here(scheduler);
    FrameTicks there(scheduler);
    here.follow(&clock);
    there.follow(&otherDisplay);
    std::vector<MonotonicTime> hereTicks;
    std::vector<MonotonicTime> thereTicks;
    here.start([&](MonotonicTime moment) {
        hereTicks.push_back(moment);
        here.nextTickAt(moment.addMSecs(1000));
    });
    scheduler.advance(0.3);
    there.start([&](MonotonicTime moment) {
        thereTicks.push_back(moment);
        there.nextTickAt(moment.addMSecs(1000));
    });
    scheduler.advance(4);
    ASSERT_GE(hereTicks.size(), 4U);
    ASSERT_GE(thereTicks.size(), 4U);
    EXPECT_NEAR(hereTicks[0].msecsTo(thereTicks[0]), 300, 20);
    // From the first pass after the second started, the same moments.
    const std::vector<MonotonicTime> hereLater(hereTicks.begin() + 1, hereTicks.end());
    const std::vector<MonotonicTime> thereLater(thereTicks.begin() + 1, thereTicks.end());
    EXPECT_EQ(hereLater, thereLater);

    // A clock that cannot be seen is not drawn along.
    otherDisplay.setVisible(false);
    thereTicks.clear();
    scheduler.advance(2);
    EXPECT_TRUE(thereTicks.empty());
}

TEST_F(FrameClockTest, AClockThatCannotBeSeenStopsAndItsAnimationsDrawAgainWhenItCan)
{
    FrameTicks ticks(scheduler);
    ticks.follow(&clock);
    int count = 0;
    ticks.start([&](MonotonicTime moment) {
        ++count;
        ticks.nextTickAt(moment.addMSecs(1000));
    });
    scheduler.advance(1 / Scheduler::framesPerSecond);
    ASSERT_EQ(count, 1);
    clock.setVisible(false);
    scheduler.advance(5);
    EXPECT_EQ(count, 1);
    // What it drew ahead may have gone with the window: drawn again at once.
    clock.setVisible(true);
    scheduler.advance(1 / Scheduler::framesPerSecond);
    EXPECT_EQ(count, 2);
}

TEST_F(FrameClockTest, TicksOutliveTheirPanelsClockOnAClockOfTheirOwn)
{
    auto panelClock = std::make_unique<FrameClock>(scheduler);
    FrameTicks ticks(scheduler);
    int count = 0;
    ticks.follow(panelClock.get());
    ticks.start([&](MonotonicTime) { ++count; });
    scheduler.advance(1 / Scheduler::framesPerSecond);
    ASSERT_EQ(count, 1);
    panelClock.reset();
    scheduler.advance(1 / Scheduler::framesPerSecond);
    EXPECT_EQ(count, 2);
    // A tick that stops another in the same pass: the other does not tick.
    FrameTicks stopped(scheduler);
    stopped.follow(&ticks.clock());
    int stoppedCount = 0;
    stopped.start([&](MonotonicTime) { ++stoppedCount; });
    ticks.start([&](MonotonicTime) {
        ++count;
        stopped.stop();
    });
    scheduler.advance(1 / Scheduler::framesPerSecond);
    EXPECT_EQ(stoppedCount, 0);
    EXPECT_FALSE(stopped.isActive());
}

} // namespace
