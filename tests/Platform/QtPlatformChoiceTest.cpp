#include "Platform/Linux/Wayland/QtPlatformChoice.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Compositor = QtPlatformChoice::Compositor;
using Platform = QtPlatformChoice::Platform;

TEST(QtPlatformChoiceTest, APresetIsHonouredWhereThePanelsCanBePlacedAndReplacedWhereTheyCannot)
{
    struct Case {
        const char *name;
        QByteArray preset;
        bool waylandDisplay;
        bool x11Display;
        // None: the compositor is not asked.
        std::optional<Compositor> compositor;
        Platform platform;
        // Whether a reason is told.
        bool told;
    };
    const Case cases[] = {
        {"unset, on sway or KDE Plasma", {}, true, true, Compositor::withLayerShell, Platform::wayland, false},
        {"unset, on sway without XWayland", {}, true, false, Compositor::withLayerShell, Platform::wayland, false},
        {"unset, on GNOME", {}, true, true, Compositor::withoutLayerShell, Platform::xcb, true},
        {"unset, no compositor behind WAYLAND_DISPLAY", {}, true, true, Compositor::absent, Platform::xcb, true},
        {"unset, in an X11 session", {}, false, true, std::nullopt, Platform::xcb, false},
        {"unset, without any display", {}, false, false, std::nullopt, Platform::none, true},
        {"unset, on GNOME without XWayland", {}, true, false, Compositor::withoutLayerShell, Platform::none, true},
        {"wayland, on sway", "wayland", true, true, Compositor::withLayerShell, Platform::wayland, false},
        {"wayland;xcb, on sway", "wayland;xcb", true, true, Compositor::withLayerShell, Platform::wayland, false},
        {"wayland-egl, on sway", "wayland-egl", true, true, Compositor::withLayerShell, Platform::wayland, false},
        {"wayland, on the default socket", "wayland", false, true, Compositor::withLayerShell, Platform::wayland, false},
        {"wayland, on GNOME", "wayland", true, true, Compositor::withoutLayerShell, Platform::xcb, true},
        {"wayland;xcb, on GNOME", "wayland;xcb", true, true, Compositor::withoutLayerShell, Platform::xcb, true},
        {"wayland, no compositor answers", "wayland", true, true, Compositor::absent, Platform::xcb, true},
        {"wayland, on GNOME without XWayland: kept, not ended", "wayland", true, false, Compositor::withoutLayerShell, Platform::preset, true},
        {"wayland, no compositor and no X11 display", "wayland", false, false, Compositor::absent, Platform::none, true},
        {"xcb, on sway: XWayland everywhere", "xcb", true, true, std::nullopt, Platform::preset, false},
        {"xcb;wayland names X11 first", "xcb;wayland", true, true, std::nullopt, Platform::preset, false},
        {"offscreen", "offscreen", false, false, std::nullopt, Platform::preset, false},
    };
    for (const Case &c : cases) {
        bool asked = false;
        const QtPlatformChoice choice = QtPlatformChoice::choose({c.preset, c.waylandDisplay, c.x11Display}, [&] {
            asked = true;
            return c.compositor.value_or(Compositor::absent);
        });
        EXPECT_EQ(choice.platform(), c.platform) << c.name;
        EXPECT_EQ(asked, c.compositor.has_value()) << c.name;
        EXPECT_EQ(!choice.reason().isEmpty(), c.told) << c.name << ": " << choice.reason().toStdString();
    }
}

TEST(QtPlatformChoiceTest, AReplacedPresetIsNamedWithWhy)
{
    const QtPlatformChoice onGnome = QtPlatformChoice::choose({"wayland;xcb", true, true}, [] { return Compositor::withoutLayerShell; });
    EXPECT_EQ(onGnome.reason(),
              QStringLiteral("the Wayland compositor offers no layer shell to place the panels; the app runs through XWayland (QT_QPA_PLATFORM=wayland;xcb set aside)"));
    const QtPlatformChoice unanswered = QtPlatformChoice::choose({"wayland", true, true}, [] { return Compositor::absent; });
    EXPECT_EQ(unanswered.reason(), QStringLiteral("no Wayland compositor answers; the app runs through XWayland (QT_QPA_PLATFORM=wayland set aside)"));
}

} // namespace
