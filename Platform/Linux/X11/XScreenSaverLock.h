#pragma once

#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/SessionLock.h"
#include "Support/Lifetime.h"

#include <functional>
#include <optional>
#include <vector>

// xscreensaver's lock, which it announces on the X display and not on any
// bus. Its daemon keeps the root window's _SCREENSAVER_STATUS (32-bit
// INTEGERs: the atom LOCK while the screen is locked, BLANK while it is only
// blanked, 0 otherwise; then the time of the change and what each screen
// shows) and has a window of its own among the root's children, the one that
// bears _SCREENSAVER_VERSION. A daemon that ends leaves the status as it was
// (one killed while locked still says LOCK), and a new one writes it afresh
// as it starts: the lock holds while the status says LOCK and the daemon's
// window lives. Every request is answered without waiting on the server.
// Main thread only.
class XScreenSaverLock final {
public:
    using Handler = std::function<void(SessionLock::Change)>;

    // Calls `changed` at each change of the lock, from the first answers on
    // (a display already locked is a change).
    XScreenSaverLock(XcbConnection &x11, Handler changed);
    ~XScreenSaverLock();
    XScreenSaverLock(const XScreenSaverLock &) = delete;
    XScreenSaverLock &operator=(const XScreenSaverLock &) = delete;

    bool isLocked() const { return m_locked; }

private:
    struct Atoms {
        xcb_atom_t status = XCB_NONE;
        xcb_atom_t version = XCB_NONE;
        xcb_atom_t lock = XCB_NONE;
    };

    void start(const Atoms &atoms);
    void handle(const xcb_generic_event_t &event);
    void readStatus();
    // Looks among the root's children for the daemon's window, unless a
    // look is under way (it then looks once more if it finds none).
    void findDaemon();
    void followDaemon(xcb_window_t window);
    void searchEnded();
    void update();

    XcbConnection &m_x11;
    Handler m_changed;
    XcbConnection::HandlerId m_events = 0;
    std::optional<Atoms> m_atoms;
    bool m_statusSaysLocked = false;
    xcb_window_t m_daemon = XCB_NONE;
    bool m_searching = false;
    bool m_searchAgain = false;
    // The windows whose end was heard while a look was under way.
    std::vector<xcb_window_t> m_endedWhileSearching;
    bool m_locked = false;
    // Answers that come after this object went do nothing.
    Lifetime m_lifetime;
};
