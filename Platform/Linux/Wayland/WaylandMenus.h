#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

class LayerShellWindow;
class QMenu;
class QWindow;
struct wl_display;
struct zwlr_layer_shell_v1;

// The menus that pop up from the app's panels in a Wayland session whose
// compositor offers the layer shell. The toolkit makes a Wayland menu a
// popup of the window it opens from, and a panel, the compositor's layer
// surface, is no window it can give one; so each menu's window, the
// submenus' too, is made without a role, like the panels', and given a
// layer surface on the shell's highest layer where the toolkit places it,
// with the keyboard. While a menu is open, a clear layer surface over its output
// below it takes the clicks outside the menus and closes them: the grab of
// the pointer a popup would have.
//
// FIXME: the menus emulate popups with layer surfaces of their own and a
// surface that catches the clicks outside, where the layer shell has popups
// of a layer surface (get_popup) whose grab closes them, because Debian 12's
// Qt 6.4 cannot make a window a layer surface. Once Debian 12 is no longer
// served, the panels become layer surfaces through the toolkit
// (layer-shell-qt) and each menu a popup of its panel's surface; this class
// and MenuCatcher go.
//
// Main thread only. The layer surfaces' events come on the shell's event
// queue, dispatched from the event loop. The menu open closes, and the layer
// surfaces go, with this: the menus' windows outlive it.
class WaylandMenus final {
public:
    // `toolkitViewports`: whether the toolkit shows windows through
    // viewports (WaylandNative::dropEarlyBufferScale).
    WaylandMenus(wl_display *display, zwlr_layer_shell_v1 *shell, bool toolkitViewports);
    ~WaylandMenus();
    WaylandMenus(const WaylandMenus &) = delete;
    WaylandMenus &operator=(const WaylandMenus &) = delete;

    // Pops `menu` up at `position` (the desktop's global coordinates).
    void popUp(QMenu &menu, const QPoint &position);

private:
    wl_display *const m_display;
    zwlr_layer_shell_v1 *const m_shell;
    const bool m_toolkitViewports;
    // The menu popped up last, open or not.
    QPointer<QMenu> m_menu;
    // Over the output of the menu open now; none while none is.
    QPointer<QWindow> m_catcher;
    // The menus' windows' layer surfaces, which live with those windows:
    // their roles end with this, before the shell's event queue does, also
    // for a menu still open.
    QList<QPointer<LayerShellWindow>> m_menuLayers;
};
