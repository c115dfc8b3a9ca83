#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// Which of Qt's windowing platforms the app runs on, chosen at start before
// the application object exists. The panels need a place of their own above
// other windows: X11 gives it (XWayland in a Wayland session), and so does a
// Wayland compositor that offers the layer shell (zwlr_layer_shell_v1; KDE
// Plasma, the wlroots desktops), on Qt's own "wayland" platform. A preset of
// the user's (QT_QPA_PLATFORM) is honoured where the panels can be placed on
// it: a preset naming Wayland first ("wayland", "wayland;xcb") runs natively
// on a compositor with the layer shell, exactly as if the app had chosen it,
// and through XWayland where the compositor lacks the shell (GNOME) or none
// answers; any other preset ("xcb", "offscreen") is kept.
class QtPlatformChoice {
public:
    // The Wayland compositor of the session (WAYLAND_DISPLAY, else the
    // default socket), as a connection of its own finds it.
    enum class Compositor { absent, withoutLayerShell, withLayerShell };

    struct Session {
        // QT_QPA_PLATFORM; empty when unset.
        QByteArray preset;
        // WAYLAND_DISPLAY and DISPLAY are set.
        bool hasWaylandDisplay = false;
        bool hasX11Display = false;
    };

    enum class Platform {
        // The preset stays as the user set it.
        preset,
        // Qt's "wayland", its panels given the layer shell's roles.
        wayland,
        xcb,
        // Neither a compositor with the layer shell nor an X11 display.
        none,
    };

    // `askCompositor` is called only when the answer decides, as it waits
    // for the compositor.
    static QtPlatformChoice choose(const Session &session, const std::function<Compositor()> &askCompositor);

    Platform platform() const { return m_platform; }
    // Why the platform differs from the user's preset, or why none can run;
    // empty when there is nothing to tell.
    QString reason() const { return m_reason; }

private:
    QtPlatformChoice(Platform platform, QString reason = {})
        : m_platform(platform)
        , m_reason(std::move(reason))
    {
    }

    Platform m_platform;
    QString m_reason;
};
