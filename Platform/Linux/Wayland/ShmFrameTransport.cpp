#include "Platform/Linux/Wayland/ShmFrameTransport.h"

#include "Support/Log.h"

#include <QImage>

#include <wayland-client.h>
#include "viewporter-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The ring's slots in one shared-memory pool, each a frame's size.
struct ShmFrameTransport::Pool {
    Pool(wl_shm *shm, const QSize &size)
        : frameSize(size)
        , frameBytes(std::size_t(size.width()) * std::size_t(size.height()) * 4)
    {
        const std::size_t bytes = frameBytes * ringSlots;
        const int file = memfd_create("quib-overlay", MFD_CLOEXEC);
        if (file < 0) {
            error = errno;
            return;
        }
        void *mapped = MAP_FAILED;
        if (ftruncate(file, off_t(bytes)) != 0 || (mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)) == MAP_FAILED) {
            error = errno;
        } else {
            data = static_cast<uchar *>(mapped);
            pool = wl_shm_create_pool(shm, file, int32_t(bytes));
        }
        close(file);
    }
    ~Pool()
    {
        if (pool)
            wl_shm_pool_destroy(pool);
        if (data)
            munmap(data, frameBytes * ringSlots);
    }
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    const QSize frameSize;
    const std::size_t frameBytes;
    uchar *data = nullptr;
    wl_shm_pool *pool = nullptr;
    // Why the memory could not be had, where it could not.
    int error = 0;
};

const wl_callback_listener ShmFrameTransport::callbackListener{&ShmFrameTransport::callbackDone};

namespace {

// `proxy`'s wrapper on `queue`: what is made through it is on that queue.
template <typename Proxy>
Proxy *onQueue(Proxy *proxy, wl_event_queue *queue)
{
    auto *wrapper = static_cast<Proxy *>(wl_proxy_create_wrapper(proxy));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    return wrapper;
}

} // namespace

ShmFrameTransport::ShmFrameTransport(const Globals &globals, wl_event_queue *queue, std::function<void()> frameReady)
    : m_display(globals.display)
    , m_frameReady(std::move(frameReady))
    , m_shm(onQueue(globals.shm, queue))
{
    wl_compositor *compositor = onQueue(globals.compositor, queue);
    m_surface = wl_compositor_create_surface(compositor);
    // Buffers of any scale show through the viewport at their size in
    // points, at a buffer scale of 1.
    if (globals.viewporter)
        m_viewport = wp_viewporter_get_viewport(globals.viewporter, m_surface);
    // An empty input region: the pointer passes through to the panel.
    wl_region *none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
    wl_proxy_wrapper_destroy(compositor);
    for (int group = 0; group < callbackGroups; ++group)
        m_callbacks[std::size_t(group)] = {this, group, nullptr};
}

ShmFrameTransport::~ShmFrameTransport()
{
    dropCallbacks();
    m_pool.reset();
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    wl_surface_destroy(m_surface);
    wl_proxy_wrapper_destroy(m_shm);
    wl_display_flush(m_display);
}

bool ShmFrameTransport::canShow(const SurfaceScale &scale) const
{
    return scale.isWhole() || m_viewport;
}

void ShmFrameTransport::setScale(const SurfaceScale &scale)
{
    // A buffer scale applies with the next buffer attached, which is of the
    // new scale.
    if (!m_viewport && scale != m_scale)
        wl_surface_set_buffer_scale(m_surface, scale.pixels());
    m_scale = scale;
}

void ShmFrameTransport::clear()
{
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    wl_display_flush(m_display);
    // The compositor reads no slot once it shows no buffer; a callback asked
    // for may never come for a surface that shows nothing.
    dropCallbacks();
    m_slots.reset();
}

bool ShmFrameTransport::send(const QImage &frame)
{
    if (!m_pool || m_pool->frameSize != frame.size()) {
        // The compositor keeps its own mapping of the old pool while it
        // needs it.
        m_pool.reset();
        dropCallbacks();
        m_slots.reset();
        m_pool = std::make_unique<Pool>(m_shm, frame.size());
        if (!m_pool->pool) {
            qCWarning(lcWayland, "Quib: no shared memory for a panel's animation: %s", std::strerror(m_pool->error));
            m_pool.reset();
            return false;
        }
    }
    const std::optional<int> slot = m_slots.slotForFrame();
    if (!slot)
        return false;
    const std::size_t offset = std::size_t(*slot) * m_pool->frameBytes;
    std::memcpy(m_pool->data + offset, frame.constBits(), m_pool->frameBytes);
    // The toolkit's premultiplied ARGB is the compositor's ARGB8888 on a
    // little-endian machine.
    wl_buffer *buffer = wl_shm_pool_create_buffer(m_pool->pool, int32_t(offset), frame.width(), frame.height(), frame.width() * 4,
                                                  WL_SHM_FORMAT_ARGB8888);
    const QSize inPoints = m_scale.toPoints(frame.size());
    wl_surface_attach(m_surface, buffer, 0, 0);
    if (m_viewport)
        wp_viewport_set_destination(m_viewport, inPoints.width(), inPoints.height());
    wl_surface_damage(m_surface, 0, 0, inPoints.width(), inPoints.height());
    if (const std::optional<int> group = m_slots.commit()) {
        Callback &asked = m_callbacks[std::size_t(*group)];
        asked.callback = wl_surface_frame(m_surface);
        wl_callback_add_listener(asked.callback, &callbackListener, &asked);
    }
    wl_surface_commit(m_surface);
    wl_buffer_destroy(buffer);
    wl_display_flush(m_display);
    return true;
}

void ShmFrameTransport::callbackDone(void *data, wl_callback *callback, uint32_t)
{
    auto *asked = static_cast<Callback *>(data);
    wl_callback_destroy(callback);
    asked->callback = nullptr;
    if (asked->transport->m_slots.callbackCame(asked->group))
        asked->transport->m_frameReady();
}

void ShmFrameTransport::dropCallbacks()
{
    for (Callback &asked : m_callbacks) {
        if (asked.callback)
            wl_callback_destroy(asked.callback);
        asked.callback = nullptr;
    }
}
