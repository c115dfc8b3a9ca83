#pragma once

#include "Platform/Linux/X11/PresentClock.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Support/Lifetime.h"
#include "Support/MonotonicTime.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <optional>
#include <span>
#include <vector>

// The frames of one window that the X server keeps and shows each at its
// refresh (the Present extension's PresentPixmap, a copy into the window),
// so that a second of frames shows while the app sleeps.
//
// Frames are presented on the connection that made the window and composed
// them (the toolkit's), which selects no Present event: a shown frame
// answers nothing. The server keeps each presented pixmap until it has shown
// it, so the caller frees it at once. Which refresh is when (PresentClock)
// is learnt on the app's own connection, whose events the main thread
// reads: for one refresh every ten seconds it follows the window's
// completion events and asks to be told of the next refresh, then stops
// following them; the refresh's own frame may come along in the same read.
//
// The server replaces a frame it keeps only by another presented for the
// same refresh of the same window, so a present replaces the frames kept for
// its first frame's time and later by presenting, at each of their
// refreshes that no new frame takes, the new frame shown then. Main thread
// only.
class X11PresentQueue {
public:
    struct Frame {
        xcb_pixmap_t pixmap = XCB_NONE;
        MonotonicTime at;
    };

    // `window` was made on `connection` before the queue; `app` outlives the
    // queue.
    X11PresentQueue(xcb_connection_t *connection, XcbConnection &app, xcb_window_t window);
    ~X11PresentQueue();
    X11PresentQueue(const X11PresentQueue &) = delete;
    X11PresentQueue &operator=(const X11PresentQueue &) = delete;

    // Whether frames can be kept: the server offers Present on both
    // connections, and the times of the window's refreshes are known.
    bool isReady() const { return m_offeredHere && m_appEvents && m_clock.isKnown(); }
    // Whether a frame presented may still be to show, or showing only since
    // the last refresh.
    bool keepsFrames() const;
    // Presents `frames`, in increasing time, each from the first refresh at
    // or after its time (at the next refresh where that has passed), the
    // last one until a later present; none of the frames kept for the first
    // one's time and later shows any more. Only once ready.
    void present(std::span<const Frame> frames);
    // Presents to `window`, made on the connection in place of the window
    // before, which the caller destroys and its kept frames with it.
    void setWindow(xcb_window_t window);
    // Reads what the server has answered since, and asks for the time of a
    // refresh where it is due: once a pass, never waiting.
    void keepTime();

private:
    void askRefresh(MonotonicTime now);
    void handle(const xcb_generic_event_t &event);

    xcb_connection_t *const m_connection;
    XcbConnection &m_app;
    xcb_window_t m_window;
    // The extension asked for on the toolkit's connection after each window
    // is made: once answered, the server has made the window (the app's
    // connection may name it), and xcb knows the extension's requests
    // without a round trip.
    std::optional<xcb_query_extension_cookie_t> m_presenceAsked;
    bool m_offeredHere = false;
    // The extension's events on the app's connection (its major opcode),
    // once the server has answered there.
    std::optional<quint8> m_appEvents;
    PresentClock m_clock;
    // The app's selection of the window's completion events while a refresh
    // is asked for, and since when.
    xcb_present_event_t m_selection = XCB_NONE;
    std::optional<MonotonicTime> m_refreshAsked;
    quint32 m_refreshSerial = 0;
    // The refreshes of the frames presented that may be still to show, in
    // increasing order.
    std::vector<quint64> m_kept;
    XcbConnection::HandlerId m_events = 0;
    // Declared last, destroyed first: no answer reaches a queue that went.
    Lifetime m_lifetime;
};
