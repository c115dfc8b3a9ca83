#include "Platform/Linux/WaylandPanelOverlay.h"

#include "Platform/Linux/WaylandNative.h"
#include "Support/Log.h"

#include <QPainter>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// A slot is written again this many frames after it was committed: over a
// tenth of a second at the animations' rate, long after any compositor has
// taken the frame into its own texture or replaced it with a later one.
constexpr std::size_t ringSlots = 8;

} // namespace

// The frames go into a ring of slots of one shared-memory pool. A frame's
// wl_buffer is destroyed right after the commit that attaches it, which is
// allowed as long as its storage is not written again while the compositor
// shows it: so the compositor sends no release for it, and no thread of the
// app wakes for one (a release a frame woke the toolkit's two reader threads
// and the main thread).
struct WaylandPanelOverlay::Ring {
    Ring(wl_shm *shm, const QSize &size)
        : frameBytes(std::size_t(size.width()) * std::size_t(size.height()) * 4)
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
    ~Ring()
    {
        if (pool)
            wl_shm_pool_destroy(pool);
        if (data)
            munmap(data, frameBytes * ringSlots);
    }
    Ring(const Ring &) = delete;
    Ring &operator=(const Ring &) = delete;

    const std::size_t frameBytes;
    uchar *data = nullptr;
    wl_shm_pool *pool = nullptr;
    std::size_t next = 0;
    // Why the memory could not be had, where it could not.
    int error = 0;
};

QRect WaylandPanelOverlay::surfaceArea(const QRect &area, int scale)
{
    const auto down = [scale](int value) { return int(std::floor(double(value) / scale)) * scale; };
    const auto up = [scale](int value) { return int(std::ceil(double(value) / scale)) * scale; };
    return QRect(QPoint(down(area.left()), down(area.top())), QPoint(up(area.right() + 1) - 1, up(area.bottom() + 1) - 1));
}

std::unique_ptr<WaylandPanelOverlay> WaylandPanelOverlay::create(const Globals &globals, QWindow &panel)
{
    if (!globals.display || !globals.compositor || !globals.subcompositor || !globals.shm || !panel.handle()
        || wl_proxy_get_version(reinterpret_cast<wl_proxy *>(globals.compositor)) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        return nullptr;
    const double ratio = panel.devicePixelRatio();
    if (ratio < 1 || ratio != std::round(ratio))
        return nullptr;
    // The toolkit destroys the panel's surface each time the window hides.
    auto overlay = std::unique_ptr<WaylandPanelOverlay>(new WaylandPanelOverlay(globals, panel, int(ratio)));
    if (!WaylandNative::whenSurfaceGoes(panel, *overlay, [overlay = overlay.get()] { overlay->forgetParent(); })) {
        qCWarning(lcPlatform, "Quib: the toolkit does not tell when a panel's Wayland surface goes; its animations are drawn by the toolkit");
        return nullptr;
    }
    return overlay;
}

WaylandPanelOverlay::WaylandPanelOverlay(const Globals &globals, QWindow &panel, int scale)
    : m_globals(globals)
    , m_panel(&panel)
    , m_scale(scale)
{
    m_surface = wl_compositor_create_surface(m_globals.compositor);
    wl_surface_set_buffer_scale(m_surface, m_scale);
    // An empty input region: the pointer passes through to the panel.
    wl_region *none = wl_compositor_create_region(m_globals.compositor);
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
}

WaylandPanelOverlay::~WaylandPanelOverlay()
{
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    m_ring.reset();
    wl_surface_destroy(m_surface);
    wl_display_flush(m_globals.display);
}

void WaylandPanelOverlay::forgetParent()
{
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    m_subsurface = nullptr;
    m_parent = nullptr;
    m_shown = false;
    wl_display_flush(m_globals.display);
}

void WaylandPanelOverlay::show(const QRect &area, const QImage &background)
{
    wl_surface *parent = m_panel ? WaylandNative::surfaceOf(*m_panel) : nullptr;
    if (!parent)
        return;
    if (parent != m_parent) {
        if (m_subsurface)
            wl_subsurface_destroy(m_subsurface);
        m_parent = parent;
        m_subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, m_surface, m_parent);
        wl_subsurface_set_desync(m_subsurface);
    }
    const QRect covered = surfaceArea(area, m_scale);
    m_offset = area.topLeft() - covered.topLeft();
    if (m_frame.size() != covered.size()) {
        m_frame = QImage(covered.size(), QImage::Format_ARGB32_Premultiplied);
        m_ring.reset();
    }
    // Beyond the area the panel shows through.
    m_frame.fill(Qt::transparent);
    m_background = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(1);
    replace(m_background, QPoint());
    wl_subsurface_set_position(m_subsurface, covered.x() / m_scale, covered.y() / m_scale);
    // The subsurface and its position take effect with the panel's next
    // state.
    wl_surface_commit(m_parent);
    m_shown = true;
    m_changed = true;
}

void WaylandPanelOverlay::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    wl_display_flush(m_globals.display);
}

void WaylandPanelOverlay::setPicture(int index, const QImage &image)
{
    std::optional<QImage> *picture = m_pictures.slot(index);
    if (!picture)
        return;
    *picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pictures are device pixels: a painter would scale one of another ratio.
    (*picture)->setDevicePixelRatio(1);
}

void WaylandPanelOverlay::put(int index, const QPoint &position)
{
    if (const QImage *picture = m_pictures.find(index))
        replace(*picture, position);
}

void WaylandPanelOverlay::draw(const QImage &image, const QPoint &position)
{
    replace(image, position);
}

void WaylandPanelOverlay::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    const QImage *picture = m_pictures.find(index);
    const QImage *mask = m_pictures.find(maskIndex);
    if (!picture || !mask || m_frame.isNull())
        return;
    if (m_layer.size() != area.size())
        m_layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    QPainter layer(&m_layer);
    for (const QPoint &position : positions)
        layer.drawImage(position, *picture);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layer.drawImage(QPoint(), *mask);
    layer.end();
    QPainter frame(&m_frame);
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(area.topLeft() + m_offset, m_background, area);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    frame.setOpacity(opacity);
    frame.drawImage(area.topLeft() + m_offset, m_layer);
    m_changed = true;
}

void WaylandPanelOverlay::replace(const QImage &image, const QPoint &position)
{
    // Row by row, without a painter: a frame's few small pictures cost a
    // few copies.
    const QImage pixels = image.format() == m_frame.format() ? image : image.convertToFormat(m_frame.format());
    const QRect target = QRect(position + m_offset, pixels.size()).intersected(m_frame.rect());
    if (target.isEmpty())
        return;
    const QPoint source = target.topLeft() - position - m_offset;
    for (int row = 0; row < target.height(); ++row) {
        std::memcpy(m_frame.scanLine(target.top() + row) + target.left() * 4, pixels.constScanLine(source.y() + row) + source.x() * 4,
                    std::size_t(target.width()) * 4);
    }
    m_changed = true;
}

void WaylandPanelOverlay::flush()
{
    if (!m_shown || !m_changed)
        return;
    if (!m_ring) {
        m_ring = std::make_unique<Ring>(m_globals.shm, m_frame.size());
        if (!m_ring->pool) {
            qCWarning(lcPlatform, "Quib: no shared memory for a panel's animation: %s", std::strerror(m_ring->error));
            m_ring.reset();
            return;
        }
    }
    const std::size_t slot = m_ring->next;
    m_ring->next = (slot + 1) % ringSlots;
    std::memcpy(m_ring->data + slot * m_ring->frameBytes, m_frame.constBits(), m_ring->frameBytes);
    m_changed = false;
    // The toolkit's premultiplied ARGB is the compositor's ARGB8888 on a
    // little-endian machine.
    wl_buffer *buffer = wl_shm_pool_create_buffer(m_ring->pool, int32_t(slot * m_ring->frameBytes), m_frame.width(), m_frame.height(),
                                                  m_frame.width() * 4, WL_SHM_FORMAT_ARGB8888);
    wl_surface_attach(m_surface, buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, m_frame.width() / m_scale, m_frame.height() / m_scale);
    wl_surface_commit(m_surface);
    wl_buffer_destroy(buffer);
    wl_display_flush(m_globals.display);
}
