#include "Platform/Linux/Wayland/PlasmaWindowStates.h"

#include <gtest/gtest.h>

namespace {

using Key = FullscreenOutputs::Key;
using Change = FullscreenOutputs::Change;
using Output = PlasmaWindowStates::Output;

// Stand-ins for the compositor's objects: only their addresses count.
const int windowObjects[2]{};
const Key player = &windowObjects[0];
const Key editor = &windowObjects[1];
const int outputObjects[2]{};
const Key left = &outputObjects[0];
const Key right = &outputObjects[1];

const QList<Output> twoOutputs{{left, QRect(0, 0, 1280, 800)}, {right, QRect(1280, 0, 1280, 800)}};
constexpr uint32_t activeFullscreen = PlasmaWindowStates::active | PlasmaWindowStates::fullscreen;

// A window's first burst, as KWin sends it: its states, its frame, then the
// end of its initial state.
Change appear(PlasmaWindowStates &states, Key window, uint32_t flags, const QRect &frame)
{
    EXPECT_EQ(states.setFlags(window, flags), Change{}) << "before the initial state";
    EXPECT_EQ(states.setFrame(window, frame, twoOutputs), Change{}) << "before the initial state";
    return states.initialStateDone(window);
}

TEST(PlasmaWindowStatesTest, AWindowIsOnTheOutputsItsFrameOverlapsWithTheStatesItsFlagsSay)
{
    struct Case {
        const char *name;
        uint32_t flags;
        QRect frame;
        QSet<Key> expected;
    };
    const Case cases[] = {
        {"active and full screen on the left output", activeFullscreen, QRect(0, 0, 1280, 800), {left}},
        {"active and full screen on the right output", activeFullscreen, QRect(1280, 0, 1280, 800), {right}},
        {"across both outputs", activeFullscreen, QRect(1000, 100, 600, 400), {left, right}},
        {"touching the right output's edge, not on it", activeFullscreen, QRect(0, 0, 1280, 800), {left}},
        {"on no output", activeFullscreen, QRect(3000, 0, 100, 100), {}},
        {"full screen, not active", PlasmaWindowStates::fullscreen, QRect(0, 0, 1280, 800), {}},
        {"active, not full screen (maximised)", PlasmaWindowStates::active | (1u << 2), QRect(0, 0, 1280, 800), {}},
        {"minimised", activeFullscreen | PlasmaWindowStates::minimized, QRect(0, 0, 1280, 800), {}},
        {"with flags this does not read (keep above, on all desktops)", activeFullscreen | (1u << 4) | (1u << 6), QRect(0, 0, 1280, 800), {left}},
    };
    for (const Case &c : cases) {
        FullscreenOutputs outputs;
        PlasmaWindowStates states(outputs);
        (void)appear(states, player, c.flags, c.frame);
        EXPECT_EQ(outputs.outputs(), c.expected) << c.name;
    }
}

TEST(PlasmaWindowStatesTest, TheFirstBurstTakesEffectAtItsEndAndEachLaterEventAtOnce)
{
    FullscreenOutputs outputs;
    PlasmaWindowStates states(outputs);
    ASSERT_EQ(appear(states, player, activeFullscreen, QRect(0, 0, 1280, 800)), (Change{.activation = true, .fullscreen = true}));
    EXPECT_EQ(outputs.outputs(), QSet<Key>{left});

    // Moved to the other output: out of the first, onto the second.
    EXPECT_EQ(states.setFrame(player, QRect(1280, 0, 1280, 800), twoOutputs), (Change{.activation = false, .fullscreen = true}));
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});
    // A frame on the same output tells nothing new.
    EXPECT_EQ(states.setFrame(player, QRect(1290, 10, 1200, 700), twoOutputs), Change{});

    // Another window comes and takes the focus: until its initial state
    // ends, the first stays in front as far as the list says.
    EXPECT_EQ(states.setFlags(editor, PlasmaWindowStates::active), Change{});
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});
    EXPECT_EQ(states.setFlags(player, PlasmaWindowStates::fullscreen), (Change{.activation = true, .fullscreen = true}));
    EXPECT_EQ(states.setFrame(editor, QRect(0, 0, 640, 400), twoOutputs), Change{});
    EXPECT_EQ(states.initialStateDone(editor), (Change{.activation = true, .fullscreen = false}));
    EXPECT_TRUE(outputs.outputs().isEmpty());

    // The editor goes, and the player is active again.
    EXPECT_EQ(states.unmapped(editor), (Change{.activation = true, .fullscreen = false}));
    EXPECT_EQ(states.setFlags(player, activeFullscreen), (Change{.activation = true, .fullscreen = true}));
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});
    EXPECT_EQ(states.unmapped(player), (Change{.activation = true, .fullscreen = true}));
    EXPECT_TRUE(outputs.outputs().isEmpty());
}

// A window that goes before its initial state ends leaves nothing behind,
// and one mapped again under the same key starts afresh.
TEST(PlasmaWindowStatesTest, AWindowUnmappedDuringItsFirstBurstLeavesNothing)
{
    FullscreenOutputs outputs;
    PlasmaWindowStates states(outputs);
    EXPECT_EQ(states.setFlags(player, activeFullscreen), Change{});
    EXPECT_EQ(states.setFrame(player, QRect(0, 0, 1280, 800), twoOutputs), Change{});
    EXPECT_EQ(states.unmapped(player), Change{});
    EXPECT_TRUE(outputs.outputs().isEmpty());

    EXPECT_EQ(states.setFlags(player, activeFullscreen), Change{});
    EXPECT_EQ(states.initialStateDone(player), (Change{.activation = true, .fullscreen = false})) << "on no output until its frame comes";
    EXPECT_EQ(states.setFrame(player, QRect(1280, 0, 1280, 800), twoOutputs), (Change{.activation = false, .fullscreen = true}));
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});
}

} // namespace
