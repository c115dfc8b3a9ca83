#include "Platform/Linux/WaylandPanelOverlay.h"

#include "Platform/Linux/WaylandNative.h"
#include "Support/Log.h"

#include <QPainter>

#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

// The compositor may hold one buffer while it shows it and another it was
// just given: a third is free to draw into. More only while frames come
// faster than it releases them, and then a frame waits for the next flush.
constexpr std::size_t poolSize = 3;

} // namespace

// One buffer of shared memory, held by the compositor from the commit that
// attaches it until it releases it.
struct WaylandPanelOverlay::Buffer {
    Buffer(wl_shm *shm, const QSize &size)
        : bytes(std::size_t(size.width()) * std::size_t(size.height()) * 4)
    {
        const int file = memfd_create("quib-overlay", MFD_CLOEXEC);
        if (file < 0)
            return;
        if (ftruncate(file, off_t(bytes)) == 0) {
            void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            if (mapped != MAP_FAILED) {
                data = static_cast<uchar *>(mapped);
                wl_shm_pool *pool = wl_shm_create_pool(shm, file, int32_t(bytes));
                // The toolkit's premultiplied ARGB is the compositor's
                // ARGB8888 on a little-endian machine.
                buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), size.width() * 4, WL_SHM_FORMAT_ARGB8888);
                wl_shm_pool_destroy(pool);
                wl_buffer_add_listener(buffer, &listener, this);
            }
        }
        close(file);
    }
    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (data)
            munmap(data, bytes);
    }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    const std::size_t bytes;
    uchar *data = nullptr;
    wl_buffer *buffer = nullptr;
    bool held = false;

    static const wl_buffer_listener listener;
};

const wl_buffer_listener WaylandPanelOverlay::Buffer::listener{[](void *data, wl_buffer *) { static_cast<Buffer *>(data)->held = false; }};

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
    // The toolkit tells when it destroys the panel's surface, which it does
    // each time the window hides.
    auto overlay = std::unique_ptr<WaylandPanelOverlay>(new WaylandPanelOverlay(globals, panel, int(ratio)));
    auto *platformWindow = dynamic_cast<QObject *>(panel.handle());
    if (!platformWindow || !connect(platformWindow, SIGNAL(wlSurfaceDestroyed()), overlay.get(), SLOT(forgetParent()))) {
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
    m_buffers.clear();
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
        m_buffers.clear();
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
    QImage &picture = m_pictures[index] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pictures are device pixels: a painter would scale one of another ratio.
    picture.setDevicePixelRatio(1);
}

void WaylandPanelOverlay::put(int index, const QPoint &position)
{
    const auto found = m_pictures.find(index);
    if (found != m_pictures.end())
        replace(found->second, position);
}

void WaylandPanelOverlay::draw(const QImage &image, const QPoint &position)
{
    replace(image, position);
}

void WaylandPanelOverlay::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    const auto picture = m_pictures.find(index);
    const auto mask = m_pictures.find(maskIndex);
    if (picture == m_pictures.end() || mask == m_pictures.end() || m_frame.isNull())
        return;
    if (m_layer.size() != area.size())
        m_layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    QPainter layer(&m_layer);
    for (const QPoint &position : positions)
        layer.drawImage(position, picture->second);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layer.drawImage(QPoint(), mask->second);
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

WaylandPanelOverlay::Buffer *WaylandPanelOverlay::freeBuffer()
{
    for (const auto &buffer : m_buffers) {
        if (!buffer->held)
            return buffer.get();
    }
    if (m_buffers.size() >= poolSize)
        return nullptr;
    auto buffer = std::make_unique<Buffer>(m_globals.shm, m_frame.size());
    if (!buffer->buffer) {
        qCWarning(lcPlatform, "Quib: no shared memory for a panel's animation: %s", std::strerror(errno));
        return nullptr;
    }
    return m_buffers.emplace_back(std::move(buffer)).get();
}

void WaylandPanelOverlay::flush()
{
    if (!m_shown || !m_changed)
        return;
    Buffer *buffer = freeBuffer();
    if (!buffer)
        return;
    std::memcpy(buffer->data, m_frame.constBits(), buffer->bytes);
    buffer->held = true;
    m_changed = false;
    wl_surface_attach(m_surface, buffer->buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, m_frame.width() / m_scale, m_frame.height() / m_scale);
    wl_surface_commit(m_surface);
    wl_display_flush(m_globals.display);
}
