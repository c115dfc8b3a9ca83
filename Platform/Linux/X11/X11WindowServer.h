#pragma once

#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/WindowServer.h"
#include "Support/Observers.h"

#include <QList>
#include <QRect>

#include <memory>
#include <vector>

class PresentClocks;

// Full-screen windows from the EWMH hints the window manager keeps on the
// windows (_NET_WM_STATE_FULLSCREEN) and on the root (_NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST, the desktops), screens from the RandR monitors, whose
// names are the names Qt gives its screens. Activations are the changes of
// _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP on the root window; full-screen
// states the changes of _NET_WM_STATE on the client windows and the active
// one; stacking the maps and configurations of the root's children that the
// window manager manages (not override-redirect); the compositor is the owner
// of the _NET_WM_CM_Sn selection, whose changes of owner XFixes reports.
class X11WindowServer final : public WindowServer {
public:
    struct Monitor {
        QString name;
        QRect geometry;
    };
    // A window that a user can see now: mapped, not minimised, on the current
    // desktop.
    struct VisibleWindow {
        QRect geometry;
        bool isFullScreen = false;
        bool isActive = false;
    };

    // Where the X server runs: on its own, or as XWayland inside a Wayland
    // session, where it cannot capture the screen.
    enum class Session { x11, wayland };

    explicit X11WindowServer(XcbConnection &x11, Session session = Session::x11);
    ~X11WindowServer() override;

    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() override;
    [[nodiscard]] Subscription observeActivation(Handler handler) override;
    [[nodiscard]] Subscription observeFullscreenStates(Handler handler) override;
    [[nodiscard]] Subscription observeStacking(Handler handler) override;
    bool canCaptureScreen() override { return m_session == Session::x11; }
    bool hasCompositor() override;
    [[nodiscard]] Subscription observeCompositor(Handler handler) override;
    void setInputRegion(QWindow &window, const QRegion &region) override;
    void setShape(QWindow &window, const std::optional<QRegion> &shape) override;
    void excludeFromShadows(QWindow &window) override;
    [[nodiscard]] bool moveToLockScreen(QWindow &window) override;
    std::unique_ptr<PanelOverlay> createOverlay(QWindow &window) override;

    // A monitor shows a full-screen window when its active window is full
    // screen, or, when the active window is elsewhere, when any visible window
    // on it is. A window is on the monitor that holds its centre, else on the
    // one it overlaps most.
    static QSet<QString> fullscreenMonitors(const QList<Monitor> &monitors, const QList<VisibleWindow> &windows);

private:
    std::optional<QList<Monitor>> monitors() const;
    std::optional<VisibleWindow> visibleWindow(quint32 window, quint32 activeWindow, std::optional<quint32> currentDesktop) const;

    // Adds `events` to the events selected on the root window.
    void listenOnRoot(uint32_t events);
    // Selects property changes on the client windows and the active one, so
    // their state changes arrive.
    void followClientStates();
    void handle(const xcb_generic_event_t &event);
    // The toolkit's own connection, whose requests follow its windows'
    // creation; none when its windows are not X windows (the offscreen
    // platform, even with a display).
    xcb_connection_t *windowConnection() const;

    XcbConnection &m_x11;
    const Session m_session;
    XcbConnection::HandlerId m_events = 0;
    // The root's events this backend asked for; the connection selects
    // every backend's.
    uint32_t m_rootEvents = 0;
    // The events selected stay selected when the last observer ends.
    Observers<> m_activation;
    Observers<> m_fullscreenStates;
    Observers<> m_stacking;
    Observers<> m_compositor;
    // The first event number of XFixes, once its selection events are asked
    // for.
    std::optional<uint8_t> m_xfixesEvents;
    // The compositors' shadow switch, once asked for.
    std::optional<xcb_atom_t> m_shadowAtom;
    // The refreshes of the panels' windows, for their overlays; made with
    // the first overlay.
    std::unique_ptr<PresentClocks> m_presentClocks;
};
