#pragma once

#include "Platform/Linux/Wayland/FrameSlots.h"
#include "Platform/Linux/Wayland/SurfaceScale.h"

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
struct wp_viewport;
struct wp_viewporter;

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
    static constexpr int ringSlots = 8;

    // `frameReady` is called when a frame that waited for the compositor
    // may be sent.
    ShmFrameTransport(const Globals &globals, std::function<void()> frameReady);
    ~ShmFrameTransport();
    ShmFrameTransport(const ShmFrameTransport &) = delete;
    ShmFrameTransport &operator=(const ShmFrameTransport &) = delete;

    // Whether frames of `scale` can be shown: a fractional scale needs the
    // compositor's viewports.
    bool canShow(const SurfaceScale &scale) const;
    // Places the surface at `position` (device pixels on the steps of
    // `scale`, which canShow()) of `parent`'s: made a subsurface of it when
    // it is not yet. Takes effect with the parent's next commit, which this
    // sends. The frames sent from now on are of that scale.
    void place(wl_surface *parent, const QPoint &position, const SurfaceScale &scale);
    // The parent's surface goes: the subsurface goes first, and the next
    // place() makes one on the next parent.
    void leaveParent();
    // Shows no frame until the next one sent.
    void clear();
    // Shows `frame` (premultiplied ARGB, device pixels on the scale's
    // steps);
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
    const std::function<void()> m_frameReady;
    SurfaceScale m_scale = *SurfaceScale::of(1);
    wl_surface *m_surface = nullptr;
    wp_viewport *m_viewport = nullptr;
    wl_surface *m_parent = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    std::unique_ptr<Pool> m_pool;
    FrameSlots m_slots{ringSlots};
    wl_callback *m_callback = nullptr;
};
