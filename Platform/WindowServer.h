#pragma once

#include "Support/Subscription.h"

#include <QRegion>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PanelOverlay;
class QMenu;
class QPoint;
class QRect;
class QScreen;
class QWindow;

// What the window system tells about the screens' contents. Main thread only.
class WindowServer {
public:
    using Handler = std::function<void()>;

    virtual ~WindowServer() = default;

    // The identifiers of the screens that show a full-screen window now; none
    // when the window system cannot tell.
    virtual std::optional<QSet<QString>> fullscreenDisplayIdentifiers() = 0;

    // Calls `handler` on the main thread whenever another window becomes the
    // active one or another desktop the current one: the moments a screen
    // may start or stop showing a full-screen window. Until the subscription
    // ends, as for every observation below.
    [[nodiscard]] virtual Subscription observeActivation(Handler handler) = 0;

    // Calls `handler` on the main thread whenever a window enters or leaves
    // full screen by itself, without an activation (a browser's full-screen
    // key, a video player's button).
    [[nodiscard]] virtual Subscription observeFullscreenStates(Handler handler) = 0;

    // Calls `handler` on the main thread whenever another program's window
    // may have come in front of ours: a window is mapped or moved in the
    // stacking order. Windows that place themselves outside the window
    // manager (menus, tooltips, other programs' overlays) are not reported,
    // so raising ours in answer never starts a raise loop with another
    // program that keeps itself on top the same way.
    [[nodiscard]] virtual Subscription observeStacking(Handler handler) = 0;

    // Puts the shown `window` above every other window, the screen locker's
    // included, so it shows while the session is locked; false when it
    // cannot.
    [[nodiscard]] virtual bool moveToLockScreen(QWindow &window) = 0;
    // Pops `menu` up from one of the app's panels at `position` (the
    // desktop's global coordinates), above ordinary windows: the toolkit's
    // own popup where it can make one (X11).
    virtual void popUpMenu(QMenu &menu, const QPoint &position);
    // Whether a window moved there can show above a screen locker at all:
    // no Wayland compositor lets a program's surface above its locker.
    virtual bool showsAboveScreenLocker() { return true; }

    // Whether a capture of the screen shows what the screen shows. Inside a
    // Wayland session it does not: the X server sees only its own windows,
    // and its captures of the screen are black.
    virtual bool canCaptureScreen() = 0;

    // A compositing manager runs: translucent windows show what lies behind
    // them. Without one their clear parts are black.
    virtual bool hasCompositor() = 0;

    // Calls `handler` on the main thread whenever a compositing manager
    // starts or stops.
    [[nodiscard]] virtual Subscription observeCompositor(Handler handler) = 0;

    // Clicks on the shown `window` outside `region` (the window's own
    // coordinates) go to whatever lies below it.
    virtual void setInputRegion(QWindow &window, const QRegion &region) = 0;

    // The created `window` shows only `shape` (its own coordinates), or its
    // whole rectangle for none: the outline of a window whose clear parts no
    // compositor hides. The toolkit is not told, so it still draws and puts
    // out the whole window. Sent with the toolkit's next request to the
    // window system, not on its own.
    virtual void setShape(QWindow &window, const std::optional<QRegion> &shape) = 0;

    // Asks compositing managers to cast no shadow under `window`: they shade
    // its whole rectangle, clear parts included, where the window draws its
    // own silhouette.
    virtual void excludeFromShadows(QWindow &window) = 0;

    // Shows the created `window` of one of the app's panels, whose frame is
    // `frame` (the desktop's global coordinates), by calling `show`: at once
    // where the window's own geometry places it (X11); where the compositor
    // places windows, once the compositor has made it a panel of the output
    // that holds the frame (a Wayland compositor's layer shell), which may
    // be later, on the main thread, or never for a window destroyed before.
    virtual void showPanel(QWindow &window, const QRect &frame, std::function<void()> show);
    // Called before the panel's `window` hides: the compositor forgets it as
    // a panel, so that a next showPanel() makes it one again.
    virtual void hidePanel(QWindow &window);

    // An overlay inside the shown panel `window`, for an animation drawn
    // without the toolkit; none where the window system offers none, and
    // the toolkit draws everything.
    virtual std::unique_ptr<PanelOverlay> createOverlay(QWindow &window);

    // The identifier of `screen` in the form the set above uses (the monitor
    // name, "HDMI-1"); none when the screen has no name.
    static std::optional<QString> identifier(const QScreen &screen);
};
