#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

// Counts what a process draws into its windows on an X server, as the
// server sees it: each rectangle of new pixels a window receives (a put of
// an image, a copy, a fill) is a damage report of the DAMAGE extension, at
// the level of raw rectangles, so repeated pixels count each time.
class DamageCounter {
public:
    struct Area {
        qint64 rectangles = 0;
        qint64 pixels = 0;
        // Groups of reports apart from each other by frameGapMilliseconds
        // (FrameGap.h) or more on the server's clock: the frames the windows
        // received.
        qint64 frames = 0;
    };

    // A connection of its own to `display`.
    explicit DamageCounter(const QString &display);
    ~DamageCounter();
    DamageCounter(const DamageCounter &) = delete;
    DamageCounter &operator=(const DamageCounter &) = delete;

    // Connected, and the server has the DAMAGE extension.
    bool isReady() const { return m_damageEvent != 0; }

    // Follows every mapped top-level window of process `pid` (by its
    // _NET_WM_PID) not followed yet; the number of windows followed in all.
    // A window's reports include what its child windows receive (the app's
    // overlays), in the window's coordinates, as the server damages a
    // window's whole area with its children's.
    int follow(qint64 pid);
    // What the followed windows received since the last take. Reports wait
    // in the connection until read: take often enough that the server does
    // not pile them up (a few times a second).
    Area take();

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = XCB_NONE;
    quint8 m_damageEvent = 0;
    QList<xcb_window_t> m_windows;
    // The server time of the last report read, for the frames' gaps.
    std::optional<xcb_timestamp_t> m_lastReport;
};
