#include "Platform/Linux/Wayland/FullscreenOutputs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Key = FullscreenOutputs::Key;
using States = FullscreenOutputs::States;
using Change = FullscreenOutputs::Change;

// Stand-ins for the compositor's objects: only their addresses count.
const int toplevelObjects[3]{};
const Key browser = &toplevelObjects[0];
const Key editor = &toplevelObjects[1];
const Key player = &toplevelObjects[2];
const int outputObjects[2]{};
const Key left = &outputObjects[0];
const Key right = &outputObjects[1];

constexpr States fullscreen{.fullscreen = true};
constexpr States active{.activated = true};
constexpr States activeFullscreen{.fullscreen = true, .activated = true};
constexpr States minimizedFullscreen{.fullscreen = true, .activated = true, .minimized = true};

// A toplevel's first burst: its states and outputs, then done.
Change appear(FullscreenOutputs &outputs, Key toplevel, States states, const std::vector<Key> &on)
{
    outputs.setStates(toplevel, states);
    for (Key output : on)
        outputs.enterOutput(toplevel, output);
    return outputs.done(toplevel);
}

TEST(FullscreenOutputsTest, AnOutputShowsAFullScreenWindowWhenTheActiveToplevelIsFullScreenOnIt)
{
    struct Toplevel {
        Key key;
        States states;
        std::vector<Key> on;
    };
    struct Case {
        const char *name;
        std::vector<Toplevel> toplevels;
        QSet<Key> expected;
    };
    const Case cases[] = {
        {"no toplevels", {}, {}},
        {"the active full-screen toplevel, on its output alone", {{browser, activeFullscreen, {left}}}, {left}},
        {"over an ordinary toplevel", {{editor, {}, {left}}, {browser, activeFullscreen, {left}}}, {left}},
        {"an active ordinary toplevel", {{browser, active, {left}}}, {}},
        // On a workspace the output no longer shows, or with the focus on
        // the other output: nothing tells that it is in front.
        {"an inactive full-screen toplevel", {{browser, fullscreen, {left}}}, {}},
        {"an active ordinary toplevel and an inactive full-screen one", {{browser, fullscreen, {left}}, {editor, active, {left}}}, {}},
        {"the active full-screen toplevel on the other output", {{editor, {}, {left}}, {browser, activeFullscreen, {right}}}, {right}},
        {"a minimised full-screen toplevel", {{browser, minimizedFullscreen, {left}}}, {}},
        {"a full-screen toplevel across both outputs", {{browser, activeFullscreen, {left, right}}}, {left, right}},
        {"a full-screen toplevel on no output yet", {{browser, activeFullscreen, {}}}, {}},
        // Each seat has its active toplevel.
        {"two active full-screen toplevels, one on each", {{browser, activeFullscreen, {left}}, {player, activeFullscreen, {right}}}, {left, right}},
    };
    for (const Case &c : cases) {
        FullscreenOutputs outputs;
        for (const Toplevel &toplevel : c.toplevels)
            (void)appear(outputs, toplevel.key, toplevel.states, toplevel.on);
        EXPECT_EQ(outputs.outputs(), c.expected) << c.name;
    }
}

TEST(FullscreenOutputsTest, ChangesTakeEffectAtTheirToplevelsDone)
{
    FullscreenOutputs outputs;
    ASSERT_EQ(appear(outputs, browser, active, {left}), (Change{.activation = true, .fullscreen = false}));

    // A state and a move between outputs, sent together.
    outputs.setStates(browser, activeFullscreen);
    outputs.leaveOutput(browser, left);
    outputs.enterOutput(browser, right);
    EXPECT_TRUE(outputs.outputs().isEmpty()) << "before done";
    EXPECT_EQ(outputs.done(browser), (Change{.activation = false, .fullscreen = true}));
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});

    // Another toplevel's done applies nothing of this one's.
    outputs.setStates(browser, active);
    EXPECT_EQ(appear(outputs, editor, {}, {left}), Change{});
    EXPECT_EQ(outputs.outputs(), QSet<Key>{right});
    EXPECT_EQ(outputs.done(browser), (Change{.activation = false, .fullscreen = true}));
    EXPECT_TRUE(outputs.outputs().isEmpty());

    // A done that repeats what is known changes nothing.
    outputs.setStates(browser, active);
    EXPECT_EQ(outputs.done(browser), Change{});
}

TEST(FullscreenOutputsTest, WhatAChangeTellsTheObservers)
{
    struct Case {
        const char *name;
        std::function<Change(FullscreenOutputs &)> change;
        Change expected;
        QSet<Key> after;
    };
    // The starting point of every row: the active player full screen on the
    // left, an editor on the right.
    const auto start = [](FullscreenOutputs &outputs) {
        (void)appear(outputs, player, activeFullscreen, {left});
        (void)appear(outputs, editor, {}, {right});
    };
    const Case cases[] = {
        {"the player leaves full screen", [](FullscreenOutputs &o) { o.setStates(player, active); return o.done(player); }, {.fullscreen = true}, {}},
        {"the player loses the focus", [](FullscreenOutputs &o) { o.setStates(player, fullscreen); return o.done(player); }, {.activation = true, .fullscreen = true}, {}},
        {"the editor takes the focus, the player's loss still to come", [](FullscreenOutputs &o) { o.setStates(editor, active); return o.done(editor); }, {.activation = true}, {left}},
        {"the player moves to the other output",
         [](FullscreenOutputs &o) {
             o.leaveOutput(player, left);
             o.enterOutput(player, right);
             return o.done(player);
         },
         {.fullscreen = true},
         {right}},
        {"the player spreads over the other output", [](FullscreenOutputs &o) { o.enterOutput(player, right); return o.done(player); }, {.fullscreen = true}, {left, right}},
        {"the player is minimised", [](FullscreenOutputs &o) { o.setStates(player, minimizedFullscreen); return o.done(player); }, {.fullscreen = true}, {}},
        {"the player closes", [](FullscreenOutputs &o) { return o.close(player); }, {.activation = true, .fullscreen = true}, {}},
        {"the player closes with a change pending",
         [](FullscreenOutputs &o) {
             o.enterOutput(player, right);
             return o.close(player);
         },
         {.activation = true, .fullscreen = true},
         {}},
        {"the editor closes", [](FullscreenOutputs &o) { return o.close(editor); }, {}, {left}},
        {"the player's title changes: a done with nothing new", [](FullscreenOutputs &o) { return o.done(player); }, {}, {left}},
        {"a toplevel never done closes", [](FullscreenOutputs &o) { o.setStates(browser, activeFullscreen); return o.close(browser); }, {}, {left}},
    };
    for (const Case &c : cases) {
        FullscreenOutputs outputs;
        start(outputs);
        ASSERT_EQ(outputs.outputs(), QSet<Key>{left}) << c.name;
        EXPECT_EQ(c.change(outputs), c.expected) << c.name;
        EXPECT_EQ(outputs.outputs(), c.after) << c.name;
    }
}

} // namespace
