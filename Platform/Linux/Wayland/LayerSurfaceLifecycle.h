#pragma once

#include <QSize>

#include <functional>

class LayerSurfaceSource;

// The life of one toolkit window that the compositor's layer shell places
// (a panel, a menu, the clear surface that closes a menu): the toolkit makes
// the window's wl_surface without a role, destroys it each time the window
// hides and makes a new one each time it shows. Each new surface gets a
// layer surface before the toolkit draws into it; the window's exposes wait
// for that role's first configure, since a picture before it is a protocol
// error; the role goes before the toolkit destroys its surface; each
// configure's size is applied to the window. A role the compositor closes
// (its output went away) stays until its surface goes (see LayerRole).
//
// FIXME: this works around a toolkit that knows no layer shell, as Debian
// 12's Qt 6.4 offers nothing else. Once Debian 12 is no longer served, KDE's
// layer-shell-qt, whose Qt 6 build Debian 13 ships, makes a window a layer
// surface through the toolkit itself, and this class goes; so do the
// emulated menus (see WaylandMenus).
//
// A pure state machine: the source tells it what happens (its public calls),
// and it answers through the source. Main thread only.
class LayerSurfaceLifecycle final {
public:
    explicit LayerSurfaceLifecycle(LayerSurfaceSource &source);

    // The window has a new surface: it gets its role.
    void surfaceCreated();
    // An expose of the shown window; whether it may reach the toolkit. The
    // first of a surface without a role (the toolkit made one without
    // saying so) gives it its role.
    [[nodiscard]] bool exposed();
    // The compositor's configure of the role given last, acknowledged.
    void configured(const QSize &size);
    // The toolkit is about to destroy the surface, or the window hides. Does
    // nothing for a surface whose role went already.
    void surfaceGoing();

    // Runs `handler` at the first configure of a role, or now when the role
    // held now has had it; once.
    void whenConfigured(std::function<void()> handler);

    bool holdsRole() const { return m_holdsRole; }

private:
    LayerSurfaceSource &m_source;
    bool m_holdsRole = false;
    bool m_configured = false;
    // An expose came while the role waited for its first configure.
    bool m_exposeHeld = false;
    std::function<void()> m_whenConfigured;
};
