#pragma once

#include "Platform/Linux/Wayland/OverlayFrame.h"
#include "Platform/Linux/Wayland/ShmFrameTransport.h"
#include "Platform/Linux/Wayland/SurfaceScale.h"
#include "Support/Worker.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <variant>
#include <vector>

struct wl_display;
struct wl_surface;

// The thread that shows the frames of the overlays on one connection, each
// at its time, while the app's main thread sleeps: it composes the frames
// the main thread recorded (OverlayComposer, one an overlay), when the
// monotonic clock reaches them (a timerfd), and commits them
// (ShmFrameTransport) on an event queue of its own, which it reads and
// dispatches itself (wl_display_prepare_read_queue, wl_display_read_events,
// wl_display_dispatch_queue_pending: the way to read beside the toolkit's
// own reader thread, whichever reads first queues the events of both). The
// main thread hands it what changes for each overlay, in order:
// placements, hiding, passes of frames (hand()). One thread for all the
// overlays of a connection: the waveform's and the marquee's frames fall at
// the same times, and one wake-up, one read of the socket and no contention
// for the connection's lock serve them all (with a thread an overlay, the
// open panel's two overlays took 1.0 % of a core on sway, against 0.8 %).
//
// What the main thread still pays: every event on the connection wakes it,
// whichever queue it is for. The toolkit's reader thread reads the socket
// for every queue and then posts to the main thread, which dispatches the
// default queue: one wake-up of the main thread for each read of the
// socket, so for each frame callback of this thread's. Measured with
// quib-overlay-probe on headless sway (WaylandPanelOverlayE2eTest: the
// main thread's voluntary context switches in /proc over 4 s), a second's
// pass a second and 2 callbacks a second: 3.0 wake-ups a second on Qt 6.4
// (sway 1.7) and 3.0 on Qt 6.8 (sway 1.10), against 0 to 0.5 with the
// overlay shown and still; 4.0 on both with 3 callbacks a second, 13.0
// with 12: one wake-up for the pass and one for each callback. Hence the
// callbacks are rare (FrameSlots: one every 30 frames) and nothing else is
// asked of the compositor while frames run: no release, no sync. In the
// app on sway 1.7 (PlaybackCpu, an strace of the main thread), the open
// panel's main thread returns from poll() about 9 times a second: its two
// overlays' callbacks (4), the frame clock's passes (1.33), and the
// panel's repaint each second (the song's time), which the toolkit pays
// with a wake-up for the compositor's answer to the commit, one for its
// frame callback, and one for its 100 ms check that the callback came.
// With one callback a second, the compact strip's returned 3.3 times: the
// passes, the callback and a timer of the app's. Callbacks every 60 frames
// saved no wake-up the benchmark could tell from its noise, for twice the
// shared memory. A read of the socket also wakes the toolkit's two reader
// threads and this one, and the main thread, dispatching right after, may
// wait for libwayland's display lock one of them holds.
//
// The thread is a Worker's, whose one work is this thread's loop: it waits
// in poll() on the connection, the timer and a wake-up from the main
// thread, since a Wayland reader must prepare before it waits and read or
// cancel after, which the Worker's event loop cannot. As a Worker, it holds
// nothing at its end: the destructor waits for nothing of the compositor's.
// The main thread destroys an overlay's Wayland objects itself (remove()),
// under the lock the thread holds while it uses them (never while it
// waits: the compositions and commits of a frame at most), since they are
// made of the window server's globals, which go right after; the
// destructor destroys the queue so, and then tells the thread to end,
// which uses nothing Wayland from then on. The main thread never waits on
// the compositor: handing over takes a lock that no waiting thread holds.
//
// Main thread only, but for the thread itself.
class OverlayFrameThread {
public:
    // The overlay shows `background` over `frame` (the area's coordinates,
    // as OverlayComposer::start()), at `scale`: the frames kept go, and
    // the next frame shown composes over the background.
    struct Placement {
        QImage background;
        QRect frame;
        SurfaceScale scale;
    };
    // The overlay shows nothing, and the frames kept go.
    struct Hiding {};
    using Change = std::variant<Placement, Hiding, std::vector<OverlayFrame>>;

    // On `display`, the window server's connection of now.
    explicit OverlayFrameThread(wl_display *display);
    ~OverlayFrameThread();
    OverlayFrameThread(const OverlayFrameThread &) = delete;
    OverlayFrameThread &operator=(const OverlayFrameThread &) = delete;

    // Makes an overlay's surface and its frames' place on the thread; the
    // overlay's number for the calls below, until remove().
    int add(const ShmFrameTransport::Globals &globals);
    // The overlay's surface and everything of it on the thread go.
    void remove(int overlay);
    // The overlay's surface, to be made a subsurface of the panel's.
    wl_surface *surface(int overlay) const;
    bool canShow(int overlay, const SurfaceScale &scale) const;
    // The thread takes `changes` of the overlay in their order, after those
    // handed before. A pass of frames (KeptFrames::replaceWith()) shows
    // nothing before a placement.
    void hand(int overlay, std::vector<Change> changes);

private:
    struct Frames;
    struct Shared;

    // The thread's work, until the connection fails or the main thread ends
    // it.
    static void loop(const std::shared_ptr<Shared> &shared);

    const std::shared_ptr<Shared> m_shared;
    // Declared last, destroyed first: its thread ends once the loop has.
    Worker m_worker;
};
