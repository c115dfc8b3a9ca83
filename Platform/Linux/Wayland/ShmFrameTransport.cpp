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

ShmFrameTransport::ShmFrameTransport(const Globals &globals, std::function<void()> frameReady)
    : m_globals(globals)
    , m_frameReady(std::move(frameReady))
{
    m_surface = wl_compositor_create_surface(m_globals.compositor);
    // Buffers of any scale show through the viewport at their size in
    // points, at a buffer scale of 1.
    if (m_globals.viewporter)
        m_viewport = wp_viewporter_get_viewport(m_globals.viewporter, m_surface);
    // An empty input region: the pointer passes through to the panel.
    wl_region *none = wl_compositor_create_region(m_globals.compositor);
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
}

ShmFrameTransport::~ShmFrameTransport()
{
    dropCallback();
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    m_pool.reset();
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    wl_surface_destroy(m_surface);
    wl_display_flush(m_globals.display);
}

bool ShmFrameTransport::canShow(const SurfaceScale &scale) const
{
    return scale.isWhole() || m_viewport;
}

void ShmFrameTransport::place(wl_surface *parent, const QPoint &position, const SurfaceScale &scale)
{
    // A buffer scale applies with the next buffer attached, which is of the
    // new scale.
    if (!m_viewport && scale != m_scale)
        wl_surface_set_buffer_scale(m_surface, scale.pixels());
    m_scale = scale;
    if (parent != m_parent) {
        if (m_subsurface)
            wl_subsurface_destroy(m_subsurface);
        m_parent = parent;
        m_subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, m_surface, m_parent);
        wl_subsurface_set_desync(m_subsurface);
    }
    const QPoint inPoints = m_scale.toPoints(position);
    wl_subsurface_set_position(m_subsurface, inPoints.x(), inPoints.y());
    // The subsurface and its position take effect with the panel's next
    // state.
    wl_surface_commit(m_parent);
}

void ShmFrameTransport::leaveParent()
{
    // The toolkit may tell twice.
    if (!m_subsurface)
        return;
    clear();
    wl_subsurface_destroy(m_subsurface);
    m_subsurface = nullptr;
    m_parent = nullptr;
    wl_display_flush(m_globals.display);
}

void ShmFrameTransport::clear()
{
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    wl_display_flush(m_globals.display);
    // The compositor reads no slot once it shows no buffer; a callback asked
    // for may never come for a surface that shows nothing.
    dropCallback();
    m_slots.reset();
}

bool ShmFrameTransport::send(const QImage &frame)
{
    if (!m_pool || m_pool->frameSize != frame.size()) {
        // The compositor keeps its own mapping of the old pool while it
        // needs it.
        m_pool.reset();
        dropCallback();
        m_slots.reset();
        m_pool = std::make_unique<Pool>(m_globals.shm, frame.size());
        if (!m_pool->pool) {
            qCWarning(lcPlatform, "Quib: no shared memory for a panel's animation: %s", std::strerror(m_pool->error));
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
    if (m_slots.commit()) {
        m_callback = wl_surface_frame(m_surface);
        wl_callback_add_listener(m_callback, &callbackListener, this);
    }
    wl_surface_commit(m_surface);
    wl_buffer_destroy(buffer);
    wl_display_flush(m_globals.display);
    return true;
}

void ShmFrameTransport::callbackDone(void *data, wl_callback *, uint32_t)
{
    auto *transport = static_cast<ShmFrameTransport *>(data);
    transport->dropCallback();
    if (transport->m_slots.callbackCame())
        transport->m_frameReady();
}

void ShmFrameTransport::dropCallback()
{
    if (m_callback)
        wl_callback_destroy(m_callback);
    m_callback = nullptr;
}
