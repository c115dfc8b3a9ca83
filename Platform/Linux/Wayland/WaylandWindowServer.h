#pragma once

#include "Platform/Linux/Wayland/QtPlatformChoice.h"
#include "Platform/WindowServer.h"

#include <memory>

// The window server of a Wayland compositor that offers the layer shell
// (zwlr_layer_shell_v1), on Qt's own connection (its "wayland" platform):
// each of the app's panels is a layer surface on the top layer of the output
// that holds it, anchored at the output's top centre, its input region the
// silhouette. Qt creates the panels' surfaces without a role (their windows
// bypass the window manager, and QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is
// set); this gives them theirs before Qt draws into them.
//
// The shell is bound on an event queue of its own, dispatched from the event
// loop after Qt's own reader has read the socket: the main thread never
// waits for the compositor.
//
// Other windows' full-screen state and activation come from the
// compositor's list of toplevel windows, bound on the same queue, where it
// offers one (ForeignToplevelList on wlroots compositors, PlasmaWindowList
// on KWin, which offers its list to the app through the app's launcher
// entry). Where it does not, no set of full-screen screens is reported: a
// full-screen window still covers the top layer, and so the panels on its
// output, by itself.
//
// What the X server tells and a Wayland compositor does not: stacking (the
// compositor keeps the layer above ordinary windows). A compositor always
// composites. No picture of the screen can be taken, and no surface of the
// app shows above a screen locker. The menus that pop up from the panels are
// layer surfaces too (WaylandMenus).
class WaylandWindowServer final : public WindowServer {
public:
    // The compositor of the session (WAYLAND_DISPLAY, else the default
    // socket) and whether it offers the layer shell. Asks it on a connection
    // of its own, before the app has one: the one wait for the compositor,
    // at start.
    static QtPlatformChoice::Compositor findCompositor();

    // Needs the QGuiApplication of the "wayland" platform.
    WaylandWindowServer();
    ~WaylandWindowServer() override;

    // From the compositor's list of toplevels; a compositor without one
    // reports no full-screen set and no activation, and a full-screen window
    // there covers the top layer, the notch with it, by itself.
    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() override;
    [[nodiscard]] Subscription observeActivation(Handler handler) override;
    [[nodiscard]] Subscription observeFullscreenStates(Handler handler) override;
    [[nodiscard]] Subscription observeStacking(Handler) override { return {}; }
    [[nodiscard]] bool moveToLockScreen(QWindow &) override { return false; }
    // The compositor shows no layer surface over its screen locker: the
    // lock-screen panels stay off while the session is locked.
    bool showsAboveScreenLocker() override { return false; }
    bool canCaptureScreen() override { return false; }
    bool hasCompositor() override { return true; }
    [[nodiscard]] Subscription observeCompositor(Handler) override { return {}; }
    void setInputRegion(QWindow &window, const QRegion &region) override;
    // The compositor draws the panels' clear parts clear: no shape.
    void setShape(QWindow &, const std::optional<QRegion> &) override {}
    // Layer surfaces get no shadow.
    void excludeFromShadows(QWindow &) override {}
    void showPanel(QWindow &window, const QRect &frame, std::function<void()> show) override;
    void hidePanel(QWindow &window) override;
    void popUpMenu(QMenu &menu, const QPoint &position) override;
    // A subsurface of the panel's surface (WaylandPanelOverlay).
    std::unique_ptr<PanelOverlay> createOverlay(QWindow &window) override;

    // Where the panel in `window` was placed (the desktop's global
    // coordinates): the compositor never tells a program where its surfaces
    // are, and the toolkit does not know. None for a window that is no panel
    // shown.
    std::optional<QRect> panelFrame(const QWindow &window) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
