#pragma once

#include "Platform/Linux/Wayland/FrameSlots.h"
#include "Platform/Linux/Wayland/SurfaceScale.h"

#include <QPoint>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QImage;
struct wl_callback;
struct wl_callback_listener;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

// An overlay's own surface on the compositor, and the frames it shows. Each
// frame is copied into the next slot of a ring in one shared-memory pool,
// made a wl_buffer, committed, and the buffer destroyed at once: allowed
// while its storage is not written again, so the compositor sends no
// release and no thread of the app wakes for one (a release a frame woke the
// toolkit's two reader threads and the main thread). The slots are written
// again at the compositor's pace (FrameSlots): the commit of a group's last
// slot asks for a frame callback, and the group is written again only once
// it has come. The surface has an empty input region (the pointer's events
// go to the panel); the overlay makes it a subsurface of the panel's.
//
// Made and destroyed on the main thread, with its surface, its pool and
// their buffers and callbacks on `queue`, an event queue of the overlay's
// thread, which uses it in between (OverlayFrameThread, one thread at a
// time): the callbacks come where that queue is dispatched.
//
// Frames are device pixels at the parent's scale. Where the compositor
// offers viewports, a buffer shows at its size in points through the
// surface's viewport, whatever the scale, a fractional one included;
// elsewhere the buffer scale says it, and only a whole scale can be shown.
class ShmFrameTransport {
public:
    // What the window server bound on its queue.
    struct Globals {
        wl_display *display = nullptr;
        wl_compositor *compositor = nullptr;
        wl_subcompositor *subcompositor = nullptr;
        wl_shm *shm = nullptr;
        // None where the compositor offers no viewports.
        wp_viewporter *viewporter = nullptr;
    };
    static constexpr int callbackGroups = 2;
    static constexpr int framesPerCallback = 30;
    static constexpr int ringSlots = callbackGroups * framesPerCallback;

    // `frameReady` is called when a frame that waited for the compositor
    // may be sent.
    ShmFrameTransport(const Globals &globals, wl_event_queue *queue, std::function<void()> frameReady);
    ~ShmFrameTransport();
    ShmFrameTransport(const ShmFrameTransport &) = delete;
    ShmFrameTransport &operator=(const ShmFrameTransport &) = delete;

    wl_surface *surface() const { return m_surface; }
    // Whether frames of `scale` can be shown: a fractional scale needs the
    // compositor's viewports. Any thread: fixed as it is made.
    bool canShow(const SurfaceScale &scale) const;
    // The frames sent from now on are of `scale`, which canShow().
    void setScale(const SurfaceScale &scale);
    // Shows no frame until the next one sent.
    void clear();
    // Shows `frame` (premultiplied ARGB, device pixels on the scale's
    // steps); false when it was not sent: it waits for the compositor
    // (frameReady follows), or no shared memory could be had.
    [[nodiscard]] bool send(const QImage &frame);

private:
    struct Pool;
    struct Callback {
        ShmFrameTransport *transport = nullptr;
        int group = 0;
        wl_callback *callback = nullptr;
    };

    static const wl_callback_listener callbackListener;
    static void callbackDone(void *data, wl_callback *callback, uint32_t time);
    // The callbacks asked for count no more.
    void dropCallbacks();

    wl_display *const m_display;
    const std::function<void()> m_frameReady;
    // The window server's wl_shm, on `queue`: the pools made of it, their
    // buffers too.
    wl_shm *m_shm = nullptr;
    SurfaceScale m_scale = *SurfaceScale::of(1);
    wl_surface *m_surface = nullptr;
    wp_viewport *m_viewport = nullptr;
    std::unique_ptr<Pool> m_pool;
    FrameSlots m_slots{callbackGroups, framesPerCallback};
    std::array<Callback, callbackGroups> m_callbacks;
};
