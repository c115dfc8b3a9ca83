#include "Platform/Linux/X11/X11KeyCapture.h"
#include "Platform/Linux/X11/X11WindowServer.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "Platform/Linux/X11/XcbRoundTrip.h"
#include "BusyMainThread.h"
#include "KeyboardClient.h"
#include "LogCapture.h"
#include "PrivateDisplay.h"
#include "Wait.h"

#include <atomic>

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

namespace {

class X11ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning());
        app = XcbConnection::open(display.name().toUtf8());
        other = XcbConnection::open(display.name().toUtf8());
        ASSERT_TRUE(app && other);
    }

    // A window of another program, mapped on the root.
    xcb_window_t createWindow(const QRect &geometry)
    {
        xcb_connection_t *c = other->connection();
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, other->root(), geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(c, window);
        xcbRoundTrip(c);
        return window;
    }
    void setWindows(xcb_window_t active, const QList<xcb_window_t> &clients)
    {
        xcb_ewmh_set_active_window(&other->ewmh(), 0, active);
        xcb_ewmh_set_client_list(&other->ewmh(), 0, clients.size(), const_cast<xcb_window_t *>(clients.constData()));
        xcbRoundTrip(other->connection());
    }
    void setState(xcb_window_t window, QList<xcb_atom_t> atoms)
    {
        xcb_ewmh_set_wm_state(&other->ewmh(), window, atoms.size(), atoms.data());
        xcbRoundTrip(other->connection());
    }
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(other->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcbRoundTrip(other->connection());
    }
    // The key presses the other program's windows received, as keycodes.
    QList<xcb_keycode_t> pressesSeenElsewhere()
    {
        QList<xcb_keycode_t> codes;
        while (const XcbReply<xcb_generic_event_t> event = xcbReply(xcb_poll_for_event(other->connection()))) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                codes.append(reinterpret_cast<xcb_key_press_event_t *>(event.get())->detail);
        }
        return codes;
    }
    // Every key with `keysym` at some level, the first one the key that
    // gives it at its first level.
    QList<xcb_keycode_t> keycodes(xcb_keysym_t keysym)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other->connection());
        const XcbReply<xcb_keycode_t> codes = xcbReply(xcb_key_symbols_get_keycode(symbols, keysym));
        QList<xcb_keycode_t> found;
        for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
            found.append(*code);
        xcb_key_symbols_free(symbols);
        return found;
    }
    xcb_keycode_t keycode(xcb_keysym_t keysym) { return keycodes(keysym).value(0); }

    // The key capture, on a connection of its own.
    std::unique_ptr<X11KeyCapture> keyCapture() { return std::make_unique<X11KeyCapture>(XcbConnection::open(display.name().toUtf8())); }

    // An X server of the test's own: one 1280×800 screen, no window manager.
    PrivateDisplay display;
    std::unique_ptr<XcbConnection> app;
    std::unique_ptr<XcbConnection> other;
};

const KeyCombination controlAltM{Qt::Key_M, Qt::ControlModifier | Qt::AltModifier};

TEST_F(X11ComponentTest, GrabbedKeyReachesTheHandlerWhateverTheLocks)
{
    const auto keys = keyCapture();
    int presses = 0;
    ASSERT_TRUE(keys->grab(controlAltM, [&] { ++presses; }));
    const xcb_window_t window = createWindow({0, 0, 200, 200});
    focus(window);

    display.xdotool({"key", "ctrl+alt+m"});
    EXPECT_TRUE(waitUntil([&] { return presses == 1; }));
    display.xdotool({"key", "Num_Lock"});
    display.xdotool({"key", "Caps_Lock"});
    display.xdotool({"key", "ctrl+alt+m"});
    EXPECT_TRUE(waitUntil([&] { return presses == 2; }));
    // A taken press stays with us; the focused window saw only the locks.
    EXPECT_FALSE(pressesSeenElsewhere().contains(keycode('m')));
    // Other combinations are not ours.
    display.xdotool({"key", "ctrl+m"});
    EXPECT_TRUE(waitUntil([&] { return pressesSeenElsewhere().contains(keycode('m')); }));
    EXPECT_EQ(presses, 2);
}

// The keyboard never waits for the main thread: while it is busy, a taken
// key is kept, a declined one is replayed and the next letter reaches the
// focused window at once; the handlers run once the main thread is free.
TEST_F(X11ComponentTest, KeysAreAnsweredWhileTheMainThreadIsBusy)
{
    const auto keys = keyCapture();
    using Handled = std::pair<Qt::Key, KeyHandling>;
    QList<Handled> handled;
    const auto recordAs = [&](Qt::Key key) { return [&handled, key](const KeyPress &, KeyHandling handling) { handled.append({key, handling}); }; };
    ASSERT_TRUE(keys->grabAnyModifiers(Qt::Key_VolumeUp, [](const KeyPress &) { return KeyHandling::Handled; }, recordAs(Qt::Key_VolumeUp)));
    ASSERT_TRUE(keys->grabAnyModifiers(Qt::Key_VolumeDown, [](const KeyPress &) { return KeyHandling::Declined; }, recordAs(Qt::Key_VolumeDown)));
    ASSERT_TRUE(keys->grab(controlAltM, [&] { handled.append({Qt::Key_M, KeyHandling::Handled}); }));
    KeyboardClient editor(display.name());
    ASSERT_TRUE(editor.isReady());
    const xcb_keycode_t letter = editor.keycode('a');

    QList<xcb_keycode_t> seen;
    qsizetype handledMeanwhile = -1;
    ASSERT_TRUE(whileMainThreadIsBusy([&] {
        display.xdotool({"key", "XF86AudioRaiseVolume", "XF86AudioLowerVolume", "ctrl+alt+m", "a"});
        seen = editor.pressesUntil(letter);
        handledMeanwhile = handled.size();
    }));
    // The modifiers held for Control+Alt+M reach the window too.
    const QList<xcb_keycode_t> typed{editor.keycode(XF86XK_AudioRaiseVolume), editor.keycode(XF86XK_AudioLowerVolume), editor.keycode('m'), letter};
    seen.removeIf([&](xcb_keycode_t code) { return !typed.contains(code); });
    EXPECT_EQ(seen, QList<xcb_keycode_t>({editor.keycode(XF86XK_AudioLowerVolume), letter}));
    EXPECT_EQ(handledMeanwhile, 0);
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 3; }));
    EXPECT_EQ(handled, QList<Handled>({{Qt::Key_VolumeUp, KeyHandling::Handled}, {Qt::Key_VolumeDown, KeyHandling::Declined}, {Qt::Key_M, KeyHandling::Handled}}));
}

TEST_F(X11ComponentTest, ReleasedKeyGoesBackToTheFocusedWindow)
{
    const auto keys = keyCapture();
    int presses = 0;
    const auto grab = keys->grab(controlAltM, [&] { ++presses; });
    ASSERT_TRUE(grab);
    keys->release(*grab);
    const xcb_window_t window = createWindow({0, 0, 200, 200});
    focus(window);

    display.xdotool({"key", "ctrl+alt+m"});
    EXPECT_TRUE(waitUntil([&] { return pressesSeenElsewhere().contains(keycode('m')); }));
    EXPECT_EQ(presses, 0);
    // Given back, it can be taken again.
    EXPECT_TRUE(keys->grab(controlAltM, [] {}));
}

TEST_F(X11ComponentTest, KeyHeldByAnotherProgramCannotBeGrabbed)
{
    const xcb_keycode_t m = keycode('m');
    xcb_grab_key(other->connection(), 1, other->root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, m, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcbRoundTrip(other->connection());

    const auto keys = keyCapture();
    EXPECT_EQ(keys->grab(controlAltM, [] {}), std::nullopt);
    // No half grab is left behind: once the other program lets go, the key is
    // free for us again.
    xcb_ungrab_key(other->connection(), m, other->root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    xcbRoundTrip(other->connection());
    EXPECT_TRUE(keys->grab(controlAltM, [] {}));
}

TEST_F(X11ComponentTest, KeyTakenWithAnyModifiersReportsTheHeldOnes)
{
    const auto keys = keyCapture();
    QList<Qt::KeyboardModifiers> presses;
    QList<KeyHandling> handlings;
    std::atomic<KeyHandling> answer = KeyHandling::Handled;
    ASSERT_TRUE(keys->grabAnyModifiers(
        Qt::Key_VolumeUp, [&](const KeyPress &) { return answer.load(); },
        [&](const KeyPress &press, KeyHandling handling) {
            presses.append(press.modifiers);
            handlings.append(handling);
        }));
    const xcb_window_t window = createWindow({0, 0, 200, 200});
    focus(window);

    display.xdotool({"key", "XF86AudioRaiseVolume"});
    display.xdotool({"key", "shift+alt+XF86AudioRaiseVolume"});
    display.xdotool({"key", "Num_Lock"});
    display.xdotool({"key", "ctrl+XF86AudioRaiseVolume"});
    ASSERT_TRUE(waitUntil([&] { return presses.size() == 3; }));
    EXPECT_EQ(presses, QList<Qt::KeyboardModifiers>({Qt::NoModifier, Qt::ShiftModifier | Qt::AltModifier, Qt::ControlModifier}));
    const xcb_keycode_t raiseVolume = keycode(XF86XK_AudioRaiseVolume);
    EXPECT_FALSE(pressesSeenElsewhere().contains(raiseVolume));

    // Declined, with a modifier too: the focused window gets the press.
    answer = KeyHandling::Declined;
    display.xdotool({"key", "shift+XF86AudioRaiseVolume"});
    EXPECT_TRUE(waitUntil([&] { return pressesSeenElsewhere().contains(raiseVolume); }));
    ASSERT_TRUE(waitUntil([&] { return presses.size() == 4; }));
    EXPECT_EQ(handlings, QList<KeyHandling>({KeyHandling::Handled, KeyHandling::Handled, KeyHandling::Handled, KeyHandling::Declined}));
}

// Another program moves Alt from the first to the third modifier bit, as a
// keyboard setup tool may after login: Alt is still reported as Alt. The key
// that XKB's map gives Alt_L at a higher level (for its virtual modifiers)
// is in the first one, as newer maps have it, and stays there.
TEST_F(X11ComponentTest, ModifiersFollowAChangedModifierMap)
{
    const auto keys = keyCapture();
    QList<Qt::KeyboardModifiers> presses;
    ASSERT_TRUE(keys->grabAnyModifiers(
        Qt::Key_VolumeUp, [](const KeyPress &) { return KeyHandling::Handled; },
        [&](const KeyPress &press, KeyHandling) { presses.append(press.modifiers); }));

    xcb_connection_t *c = other->connection();
    const auto mapping = xcbReply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    ASSERT_TRUE(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const QList<xcb_keycode_t> altKeys = keycodes(XK_Alt_L);
    ASSERT_FALSE(altKeys.isEmpty());
    const xcb_keycode_t altLeft = altKeys.first();
    // Room for Alt in the third modifier, and for the other keys with Alt_L
    // in the first.
    const int slots = perModifier + int(altKeys.size());
    QList<xcb_keycode_t> moved(8 * slots, 0);
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            moved[modifier * slots + i] = code == altLeft ? 0 : code;
        }
    }
    const int mod1 = 3;
    const int mod3 = 5;
    for (qsizetype i = 1; i < altKeys.size(); ++i) {
        if (!moved.mid(mod1 * slots, perModifier).contains(altKeys[i]))
            moved[mod1 * slots + perModifier + i] = altKeys[i];
    }
    moved[mod3 * slots + perModifier] = altLeft;
    const auto set = xcbReply(xcb_set_modifier_mapping_reply(c, xcb_set_modifier_mapping(c, slots, moved.constData()), nullptr));
    ASSERT_TRUE(set && set->status == XCB_MAPPING_STATUS_SUCCESS);

    // The plain press comes after the notice of the new map.
    display.xdotool({"key", "XF86AudioRaiseVolume"});
    ASSERT_TRUE(waitUntil([&] { return presses.size() == 1; }));
    display.xdotool({"key", "alt+XF86AudioRaiseVolume"});
    ASSERT_TRUE(waitUntil([&] { return presses.size() == 2; }));
    EXPECT_EQ(presses, QList<Qt::KeyboardModifiers>({Qt::NoModifier, Qt::AltModifier}));
}

TEST_F(X11ComponentTest, KeyHeldWithAnyModifierElsewhereCannotBeTakenWithAny)
{
    const xcb_keycode_t lowerVolume = keycode(XF86XK_AudioLowerVolume);
    xcb_grab_key(other->connection(), 1, other->root(), XCB_MOD_MASK_SHIFT, lowerVolume, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcbRoundTrip(other->connection());

    LogCapture log;
    const auto keys = keyCapture();
    const auto take = [&] { return keys->grabAnyModifiers(Qt::Key_VolumeDown, [](const KeyPress &) { return KeyHandling::Handled; }, [](const KeyPress &, KeyHandling) {}); };
    // A caller that retries is told each time, but the log has it once.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(take(), std::nullopt);
    EXPECT_EQ(log.messages("Quib: another program holds the key").size(), 1);

    xcb_ungrab_key(other->connection(), lowerVolume, other->root(), XCB_MOD_MASK_SHIFT);
    xcbRoundTrip(other->connection());
    EXPECT_TRUE(take());
}

TEST_F(X11ComponentTest, ReportsTheScreenOfAVisibleFullScreenWindow)
{
    X11WindowServer windows(*app);
    xcb_ewmh_connection_t &ewmh = other->ewmh();
    const xcb_window_t normal = createWindow({10, 10, 300, 200});
    const xcb_window_t video = createWindow({0, 0, 1280, 800});
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());

    setState(video, {ewmh._NET_WM_STATE_FULLSCREEN});
    setWindows(video, {normal, video});
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>{"screen"});

    // The active window is in front: a normal one hides the full-screen one.
    setWindows(normal, {normal, video});
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());

    // No active window: any visible full-screen client counts.
    setWindows(XCB_NONE, {normal, video});
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>{"screen"});

    // Minimised, on another desktop, or unmapped: not shown.
    setState(video, {ewmh._NET_WM_STATE_FULLSCREEN, ewmh._NET_WM_STATE_HIDDEN});
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());
    setState(video, {ewmh._NET_WM_STATE_FULLSCREEN});
    xcb_ewmh_set_current_desktop(&ewmh, 0, 0);
    xcb_ewmh_set_wm_desktop(&ewmh, video, 1);
    xcbRoundTrip(other->connection());
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());
    xcb_ewmh_set_wm_desktop(&ewmh, video, 0);
    xcb_unmap_window(other->connection(), video);
    xcbRoundTrip(other->connection());
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());
}

} // namespace

TEST_F(X11ComponentTest, ActivationsAndDesktopSwitchesAreReported)
{
    X11WindowServer windows(*app);
    int activations = 0;
    const Subscription activation = windows.observeActivation([&] { ++activations; });

    const xcb_window_t window = createWindow({0, 0, 200, 200});
    setWindows(window, {window});
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    xcb_ewmh_set_current_desktop(&other->ewmh(), 0, 1);
    xcbRoundTrip(other->connection());
    EXPECT_TRUE(waitUntil([&] { return activations == 2; }));
    // Other root properties are no activation: the switch back after one is
    // the third report.
    xcb_ewmh_set_number_of_desktops(&other->ewmh(), 0, 2);
    xcb_ewmh_set_current_desktop(&other->ewmh(), 0, 0);
    xcbRoundTrip(other->connection());
    EXPECT_TRUE(waitUntil([&] { return activations >= 3; }));
    EXPECT_EQ(activations, 3);
}

TEST_F(X11ComponentTest, WindowsEnteringAndLeavingFullScreenByThemselvesAreReported)
{
    X11WindowServer windows(*app);
    const xcb_window_t normal = createWindow({10, 10, 300, 200});
    const xcb_window_t browser = createWindow({0, 0, 1280, 800});
    setWindows(browser, {normal, browser});
    int activations = 0;
    int changes = 0;
    const Subscription activation = windows.observeActivation([&] { ++activations; });
    const Subscription fullscreenStates = windows.observeFullscreenStates([&] { ++changes; });
    const xcb_atom_t fullscreen = other->ewmh()._NET_WM_STATE_FULLSCREEN;

    // The active window goes full screen and back, with no activation.
    setState(browser, {fullscreen});
    EXPECT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>{"screen"});
    setState(browser, {});
    EXPECT_TRUE(waitUntil([&] { return changes == 2; }));
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>());
    EXPECT_EQ(activations, 0);

    // A window that appears later is followed once it is listed.
    const xcb_window_t player = createWindow({0, 0, 640, 400});
    setWindows(player, {normal, browser, player});
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
    setState(player, {fullscreen});
    EXPECT_TRUE(waitUntil([&] { return changes == 3; }));
    EXPECT_EQ(windows.fullscreenDisplayIdentifiers(), QSet<QString>{"screen"});

    // Other properties of a client are no state change: the next state
    // change is the fourth report.
    xcb_ewmh_set_wm_name(&other->ewmh(), player, 5, "Video");
    setState(player, {});
    EXPECT_TRUE(waitUntil([&] { return changes >= 4; }));
    EXPECT_EQ(changes, 4);
}

TEST_F(X11ComponentTest, ManagedWindowsMappedOrRestackedAreReportedButOverrideRedirectOnesAreNot)
{
    X11WindowServer windows(*app);
    int restacks = 0;
    const Subscription stacking = windows.observeStacking([&] { ++restacks; });

    const xcb_window_t below = createWindow({0, 0, 400, 300});
    EXPECT_TRUE(waitUntil([&] { return restacks == 1; }));
    createWindow({100, 0, 400, 300});
    EXPECT_TRUE(waitUntil([&] { return restacks == 2; }));

    // Another program's overlay maps and raises itself: not reported.
    xcb_connection_t *c = other->connection();
    const xcb_window_t overlay = xcb_generate_id(c);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, overlay, other->root(), 0, 0, 100, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(c, overlay);
    const uint32_t raise = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, overlay, XCB_CONFIG_WINDOW_STACK_MODE, &raise);
    xcbRoundTrip(c);

    // Raising a managed window is: it is the third report.
    xcb_configure_window(c, below, XCB_CONFIG_WINDOW_STACK_MODE, &raise);
    xcbRoundTrip(c);
    EXPECT_TRUE(waitUntil([&] { return restacks >= 3; }));
    EXPECT_EQ(restacks, 3);
}

TEST_F(X11ComponentTest, CompositorIsTheOwnerOfTheCompositingSelection)
{
    X11WindowServer windows(*app);
    EXPECT_FALSE(windows.hasCompositor());
    const xcb_window_t owner = createWindow({0, 0, 1, 1});
    xcb_ewmh_set_wm_cm_owner(&other->ewmh(), 0, owner, XCB_CURRENT_TIME, 0, 0);
    xcbRoundTrip(other->connection());
    EXPECT_TRUE(windows.hasCompositor());
}

TEST_F(X11ComponentTest, CompositorsThatStartAndStopAreReported)
{
    X11WindowServer windows(*app);
    int reports = 0;
    const Subscription compositorObservation = windows.observeCompositor([&] { ++reports; });
    const xcb_window_t owner = createWindow({0, 0, 1, 1});
    xcb_ewmh_set_wm_cm_owner(&other->ewmh(), 0, owner, XCB_CURRENT_TIME, 0, 0);
    xcbRoundTrip(other->connection());
    ASSERT_TRUE(waitUntil([&] { return reports >= 1; }));
    EXPECT_TRUE(windows.hasCompositor());

    // A compositor that ends takes its window along, and the selection.
    const int before = reports;
    xcb_destroy_window(other->connection(), owner);
    xcbRoundTrip(other->connection());
    ASSERT_TRUE(waitUntil([&] { return reports > before; }));
    EXPECT_FALSE(windows.hasCompositor());

    // The same for one whose connection closes without a word.
    auto compositor = XcbConnection::open(display.name().toUtf8());
    ASSERT_TRUE(compositor);
    const xcb_window_t second = xcb_generate_id(compositor->connection());
    xcb_create_window(compositor->connection(), XCB_COPY_FROM_PARENT, second, compositor->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_ewmh_set_wm_cm_owner(&compositor->ewmh(), 0, second, XCB_CURRENT_TIME, 0, 0);
    xcbRoundTrip(compositor->connection());
    ASSERT_TRUE(waitUntil([&] { return windows.hasCompositor(); }));
    const int running = reports;
    compositor.reset();
    ASSERT_TRUE(waitUntil([&] { return reports > running; }));
    EXPECT_FALSE(windows.hasCompositor());
}
