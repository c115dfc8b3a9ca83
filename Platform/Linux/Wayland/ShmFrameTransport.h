#pragma once

#include "Platform/Linux/Wayland/FrameSlots.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QImage;
struct wl_callback;
struct wl_callback_listener;
struct wl_compositor;
struct wl_display;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

// An overlay's own surface on the compositor, and the frames it shows. The
// surface is a desynchronised subsurface of a panel's surface, so its frames
// show without the panel's, with an empty input region (the pointer's
// events go to the panel). Each frame is copied into the next slot of a ring
// in one shared-memory pool, made a wl_buffer, committed, and the buffer
// destroyed at once: allowed while its storage is not written again, so the
// compositor sends no release and no thread of the app wakes for one (a
// release a frame woke the toolkit's two reader threads and the main
// thread). The slots are written again at the compositor's pace
// (FrameSlots): the commit of a turn's last slot asks for a frame callback,
// and the next turn waits for it. Made on the window server's event queue,
// whose dispatch on the main thread brings the callback. Main thread only.
class ShmFrameTransport {
public:
    // What the window server bound on its queue.
    struct Globals {
        wl_display *display = nullptr;
        wl_compositor *compositor = nullptr;
        wl_subcompositor *subcompositor = nullptr;
        wl_shm *shm = nullptr;
    };
    static constexpr int ringSlots = 8;

    // Frames of `scale` device pixels a point. `frameReady` is called when a
    // frame that waited for the compositor may be sent.
    ShmFrameTransport(const Globals &globals, int scale, std::function<void()> frameReady);
    ~ShmFrameTransport();
    ShmFrameTransport(const ShmFrameTransport &) = delete;
    ShmFrameTransport &operator=(const ShmFrameTransport &) = delete;

    // Places the surface at `position` (device pixels, whole points) of
    // `parent`'s: made a subsurface of it when it is not yet. Takes effect
    // with the parent's next commit, which this sends.
    void place(wl_surface *parent, const QPoint &position);
    // The parent's surface goes: the subsurface goes first, and the next
    // place() makes one on the next parent.
    void leaveParent();
    // Shows no frame until the next one sent.
    void clear();
    // Shows `frame` (premultiplied ARGB, device pixels, whole points);
    // false when it was not sent: it waits for the compositor (frameReady
    // follows), or no shared memory could be had.
    [[nodiscard]] bool send(const QImage &frame);

private:
    struct Pool;

    static const wl_callback_listener callbackListener;
    static void callbackDone(void *data, wl_callback *callback, uint32_t time);
    // The callback asked for counts no more.
    void dropCallback();

    const Globals m_globals;
    const int m_scale;
    const std::function<void()> m_frameReady;
    wl_surface *m_surface = nullptr;
    wl_surface *m_parent = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    std::unique_ptr<Pool> m_pool;
    FrameSlots m_slots{ringSlots};
    wl_callback *m_callback = nullptr;
};
