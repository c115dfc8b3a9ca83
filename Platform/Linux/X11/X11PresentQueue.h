#pragma once

#include "Platform/Linux/X11/PresentClocks.h"
#include "Support/MonotonicTime.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <memory>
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
// it, so the caller frees it at once. Which refresh is when is the panel
// window's clock (PresentClocks), learnt on the app's own connection and
// shared with the other overlays of the panel.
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

    // `window` was made on `connection` before the queue, in `panel`;
    // `clocks` outlive the queue.
    X11PresentQueue(xcb_connection_t *connection, PresentClocks &clocks, xcb_window_t panel, xcb_window_t window);
    ~X11PresentQueue();
    X11PresentQueue(const X11PresentQueue &) = delete;
    X11PresentQueue &operator=(const X11PresentQueue &) = delete;

    // Whether frames can be kept: the server offers Present on both
    // connections, and the times of the window's refreshes are known.
    bool isReady() const { return m_offeredHere && m_clocks.isOffered() && m_clock->refreshes().isKnown(); }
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
    // refresh where it is due: once a pass, never waiting; the panel's
    // window still exists.
    void keepTime();

private:
    xcb_connection_t *const m_connection;
    PresentClocks &m_clocks;
    xcb_window_t m_window;
    // The extension asked for on the toolkit's connection after each window
    // is made: once answered, the server has made the windows (the app's
    // connection may name the panel's), and xcb knows the extension's
    // requests without a round trip.
    std::optional<xcb_query_extension_cookie_t> m_presenceAsked;
    bool m_offeredHere = false;
    const std::shared_ptr<PresentClocks::Clock> m_clock;
    // The refreshes of the frames presented that may be still to show, in
    // increasing order.
    std::vector<quint64> m_kept;
};
