#include "Platform/Linux/Wayland/FrameSlots.h"
#include "Platform/Linux/Wayland/ShmFrameTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int groups = ShmFrameTransport::callbackGroups;
constexpr int perCallback = ShmFrameTransport::framesPerCallback;
constexpr int ringSlots = groups * perCallback;
constexpr double appInterval = 1000.0 / 60;

// How a compositor keeps pace with the app's frames (milliseconds of a fake
// clock). It refreshes every `refresh` from `phase` on, except while
// `stalled` (app frames from, to: a surface it does not show, an output
// asleep); at each refresh it takes the last frame committed and answers the
// callbacks asked for until then, which reach the app `latency` later.
struct Pace {
    double refresh = appInterval;
    double phase = 5;
    double latency = 1;
    std::pair<int, int> stalled{-1, -1};
    // The app frame at which the surface comes to show nothing (hidden).
    int clearedAt = -1;
};

// What the transport did with the app's frames under a pace.
struct Outcome {
    // The app frame each commit showed, and when it was committed.
    std::vector<int> committedFrames;
    std::vector<double> commitTimes;
    // Frames that had to wait for a callback.
    int waits = 0;
    // Slots written while the compositor may still read them: before the
    // callback asked for on their last commit or a later one has come.
    std::vector<std::string> overwrites;

    int commitsOfFrames(int from, int to) const
    {
        return int(std::count_if(committedFrames.begin(), committedFrames.end(), [&](int frame) { return frame >= from && frame < to; }));
    }
    double longestGap() const
    {
        double longest = 0;
        for (std::size_t i = 1; i < commitTimes.size(); ++i)
            longest = std::max(longest, commitTimes[i] - commitTimes[i - 1]);
        return longest;
    }
};

// The overlay's thread commits `frames` frames at 60 a second into a ring
// paced by FrameSlots, as the transport does: a frame that finds no slot
// waits, and the latest one is committed when the callback comes.
Outcome run(const Pace &pace, int frames)
{
    FrameSlots slots(groups, perCallback);
    Outcome result;
    int commits = 0;
    // The commit each slot last showed; the latest commit the compositor
    // has called back for (or that a clearing made unread).
    std::vector<int> lastCommit(ringSlots, 0);
    int calledBackThrough = 0;
    // The callbacks asked for and not answered yet.
    struct Asked {
        int group;
        int commit;
        std::optional<double> arrival;
    };
    std::vector<Asked> asked;
    int latestFrame = -1;

    const auto isStalled = [&](double time) {
        return pace.stalled.first >= 0 && time >= pace.stalled.first * appInterval && time < pace.stalled.second * appInterval;
    };
    // The first refresh after `time`, skipping a stall.
    const auto refreshAfter = [&](double time) -> std::optional<double> {
        if (!(pace.refresh > 0))
            return std::nullopt;
        double refresh = pace.phase + std::floor((time - pace.phase) / pace.refresh + 1) * pace.refresh;
        for (int tries = 0; tries < 100000 && isStalled(refresh); ++tries)
            refresh += pace.refresh;
        return isStalled(refresh) ? std::nullopt : std::optional<double>(refresh);
    };
    const auto commitFrame = [&](double time) {
        const std::optional<int> slot = slots.slotForFrame();
        if (!slot)
            return false;
        if (lastCommit[*slot] > calledBackThrough) {
            result.overwrites.push_back("slot " + std::to_string(*slot) + " at " + std::to_string(time) + " ms, last shown by commit "
                                        + std::to_string(lastCommit[*slot]) + ", called back through " + std::to_string(calledBackThrough));
        }
        lastCommit[*slot] = ++commits;
        result.committedFrames.push_back(latestFrame);
        result.commitTimes.push_back(time);
        if (const std::optional<int> group = slots.commit()) {
            const std::optional<double> refresh = refreshAfter(time);
            asked.push_back({*group, commits, refresh ? std::optional<double>(*refresh + pace.latency) : std::nullopt});
        }
        return true;
    };

    for (int frame = 0; frame < frames; ++frame) {
        const double time = frame * appInterval;
        // The callbacks reach the app between its frames.
        for (auto answered = asked.begin(); answered != asked.end();) {
            if (!answered->arrival || *answered->arrival > time) {
                ++answered;
                continue;
            }
            const Asked done = *answered;
            answered = asked.erase(answered);
            calledBackThrough = std::max(calledBackThrough, done.commit);
            if (slots.callbackCame(done.group))
                commitFrame(*done.arrival);
        }
        if (frame == pace.clearedAt) {
            // The surface shows no buffer: no slot is read, and the
            // callbacks asked for are dropped.
            slots.reset();
            calledBackThrough = commits;
            asked.clear();
        }
        latestFrame = frame;
        if (!commitFrame(time))
            ++result.waits;
    }
    return result;
}

} // namespace

// At the compositor's own pace, every frame goes out at its time: a
// group's callback has the next group's frames to come. Only a callback
// later than that holds a frame, which goes when it comes. A group's slots
// are never written before the compositor called back for their last
// commit or a later one.
TEST(FrameSlotsTest, FramesFlowAtTheCompositorsPaceAndNoSlotIsWrittenBeforeItsGroupsCallback)
{
    struct Case {
        const char *name;
        Pace pace;
        // Whether some frames wait for a callback, and the fewest of the
        // frames that are committed.
        bool waits;
        int committedOutOf600;
    };
    const Case cases[] = {
        {"the compositor at the app's rate, callbacks before the next frame", {}, false, 600},
        {"callbacks after the next frame", {appInterval, 10, 12}, false, 600},
        {"the compositor at a third of the app's rate", {3 * appInterval, 3, 1}, false, 600},
        {"callbacks later than a group's frames: a frame waits for each", {appInterval, 5, perCallback * appInterval + 100}, true, 450},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const Outcome result = run(row.pace, 600);
        EXPECT_TRUE(result.overwrites.empty()) << result.overwrites.front();
        EXPECT_EQ(result.waits > 0, row.waits) << result.waits << " frames waited";
        EXPECT_GE(int(result.committedFrames.size()), row.committedOutOf600);
        // No frame stands longer than a refresh, its callback's way and a
        // frame of the app's.
        EXPECT_LE(result.longestGap(), row.pace.refresh + row.pace.latency + appInterval + 0.001);
    }
}

// A compositor that stops calling back (a surface it does not show, an
// output asleep) stops the frames within a turn of the ring, rather than
// the app writing into slots it may still read; they flow again when it
// refreshes again, or at once when the surface shows nothing any more.
TEST(FrameSlotsTest, WithoutCallbacksTheFramesStopWithinATurnUntilTheCompositorOrAClearingFreesTheSlots)
{
    Pace stalled;
    stalled.stalled = {100, 400};
    const Outcome resumed = run(stalled, 600);
    EXPECT_TRUE(resumed.overwrites.empty()) << resumed.overwrites.front();
    EXPECT_LE(resumed.commitsOfFrames(101, 400), ringSlots);
    EXPECT_EQ(resumed.commitsOfFrames(410, 600), 190);

    Pace cleared = stalled;
    cleared.stalled = {100, 100000};
    cleared.clearedAt = 200;
    const Outcome afterClearing = run(cleared, 400);
    EXPECT_TRUE(afterClearing.overwrites.empty()) << afterClearing.overwrites.front();
    EXPECT_LE(afterClearing.commitsOfFrames(101, 200), ringSlots);
    // A full turn at once, then waiting again for a callback that does not
    // come.
    EXPECT_EQ(afterClearing.commitsOfFrames(200, 400), ringSlots);
    ASSERT_FALSE(afterClearing.committedFrames.empty());
    EXPECT_EQ(afterClearing.committedFrames[afterClearing.committedFrames.size() - ringSlots], 200);
}
