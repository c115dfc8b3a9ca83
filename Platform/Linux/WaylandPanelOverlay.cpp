#include "Platform/Linux/WaylandPanelOverlay.h"

#include "Platform/Linux/OverlayConnection.h"
#include "Support/Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>
// The protocol names an argument `namespace`, a C++ keyword.
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

// The compositor may hold one buffer while it shows it and another it was
// just given: a third is free to draw into. More only while frames come
// faster than it releases them, and then a frame waits for the next flush.
constexpr std::size_t poolSize = 3;

const char *const overlayNamespace = "quib-overlay";

} // namespace

// One buffer of shared memory, held by the compositor from the commit that
// attaches it until it releases it.
struct WaylandPanelOverlay::Buffer {
    Buffer(wl_shm *shm, const QSize &size)
        : size(size)
        , bytes(std::size_t(size.width()) * std::size_t(size.height()) * 4)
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

    const QSize size;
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

const zwlr_layer_surface_v1_listener WaylandPanelOverlay::layerListener{configure, [](void *, zwlr_layer_surface_v1 *) {}};

std::unique_ptr<WaylandPanelOverlay> WaylandPanelOverlay::create(OverlayConnection &connection, QWindow &panel, PanelPlacement placement)
{
    connection.dispatch();
    if (!connection.isReady() || !panel.handle())
        return nullptr;
    const double ratio = panel.devicePixelRatio();
    if (ratio < 1 || ratio != std::round(ratio))
        return nullptr;
    // The toolkit tells when it destroys the panel's surface, which it does
    // each time the window hides.
    auto overlay = std::unique_ptr<WaylandPanelOverlay>(new WaylandPanelOverlay(connection, panel, std::move(placement), int(ratio)));
    auto *platformWindow = dynamic_cast<QObject *>(panel.handle());
    if (!platformWindow || !connect(platformWindow, SIGNAL(wlSurfaceDestroyed()), overlay.get(), SLOT(forgetPanel()))) {
        qCWarning(lcPlatform, "Quib: the toolkit does not tell when a panel's Wayland surface goes; its animations are drawn by the toolkit");
        return nullptr;
    }
    return overlay;
}

WaylandPanelOverlay::WaylandPanelOverlay(OverlayConnection &connection, QWindow &panel, PanelPlacement placement, int scale)
    : m_connection(connection)
    , m_panel(&panel)
    , m_placement(std::move(placement))
    , m_scale(scale)
{
    m_surface = wl_compositor_create_surface(m_connection.compositor());
    wl_surface_set_buffer_scale(m_surface, m_scale);
    // An empty input region: the pointer passes through to the panel.
    wl_region *none = wl_compositor_create_region(m_connection.compositor());
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
}

WaylandPanelOverlay::~WaylandPanelOverlay()
{
    forgetPanel();
    m_buffers.clear();
    wl_surface_destroy(m_surface);
    wl_display_flush(m_connection.display());
}

void WaylandPanelOverlay::forgetPanel()
{
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    if (m_role)
        zwlr_layer_surface_v1_destroy(m_role);
    if (m_layerSurface)
        wl_surface_destroy(m_layerSurface);
    m_subsurface = nullptr;
    m_role = nullptr;
    m_layerSurface = nullptr;
    m_clear.reset();
    m_configured = false;
    m_shown = false;
    wl_display_flush(m_connection.display());
}

bool WaylandPanelOverlay::place()
{
    const std::optional<LayerSurfacePlacement> placement = m_placement();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!placement || !placement->output || *placement->output >= screens.size())
        return false;
    wl_output *output = m_connection.output(screens[*placement->output]->name());
    if (!output)
        return false;
    m_layerSurface = wl_compositor_create_surface(m_connection.compositor());
    wl_region *none = wl_compositor_create_region(m_connection.compositor());
    wl_surface_set_input_region(m_layerSurface, none);
    wl_region_destroy(none);
    m_role = zwlr_layer_shell_v1_get_layer_surface(m_connection.shell(), m_layerSurface, output, uint32_t(placement->layer), overlayNamespace);
    zwlr_layer_surface_v1_add_listener(m_role, &layerListener, this);
    // As the panel's: the compositor puts both at the same place.
    zwlr_layer_surface_v1_set_size(m_role, uint32_t(placement->size.width()), uint32_t(placement->size.height()));
    zwlr_layer_surface_v1_set_anchor(m_role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    zwlr_layer_surface_v1_set_exclusive_zone(m_role, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_role, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    m_subsurface = wl_subcompositor_get_subsurface(m_connection.subcompositor(), m_surface, m_layerSurface);
    wl_subsurface_set_desync(m_subsurface);
    // Without a buffer: the compositor answers with the configure.
    wl_surface_commit(m_layerSurface);
    return true;
}

void WaylandPanelOverlay::configure(void *data, zwlr_layer_surface_v1 *role, uint32_t serial, uint32_t, uint32_t)
{
    auto *self = static_cast<WaylandPanelOverlay *>(data);
    zwlr_layer_surface_v1_ack_configure(role, serial);
    if (std::exchange(self->m_configured, true))
        return;
    // A clear point maps the layer surface, and with it the frames'.
    self->m_clear = std::make_unique<Buffer>(self->m_connection.shm(), QSize(1, 1));
    if (!self->m_clear->buffer)
        return;
    std::memset(self->m_clear->data, 0, self->m_clear->bytes);
    wl_surface_attach(self->m_layerSurface, self->m_clear->buffer, 0, 0);
    wl_surface_damage(self->m_layerSurface, 0, 0, 1, 1);
    wl_surface_commit(self->m_layerSurface);
    self->m_moved = false;
    self->m_changed = true;
}

void WaylandPanelOverlay::show(const QRect &area, const QImage &background)
{
    m_connection.dispatch();
    if (!m_connection.isReady() || (!m_role && !place()))
        return;
    const QRect covered = surfaceArea(area, m_scale);
    m_offset = area.topLeft() - covered.topLeft();
    if (m_frame.size() != covered.size()) {
        m_frame = QImage(covered.size(), QImage::Format_ARGB32_Premultiplied);
        m_buffers.clear();
    }
    // Beyond the area the panel shows through.
    m_frame.fill(Qt::transparent);
    replace(background, QPoint());
    wl_subsurface_set_position(m_subsurface, covered.x() / m_scale, covered.y() / m_scale);
    m_moved = true;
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
    wl_display_flush(m_connection.display());
}

void WaylandPanelOverlay::setPicture(int index, const QImage &image)
{
    m_pictures[index] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    auto buffer = std::make_unique<Buffer>(m_connection.shm(), m_frame.size());
    if (!buffer->buffer) {
        qCWarning(lcPlatform, "Quib: no shared memory for a panel's animation: %s", std::strerror(errno));
        return nullptr;
    }
    return m_buffers.emplace_back(std::move(buffer)).get();
}

void WaylandPanelOverlay::flush()
{
    // The buffers the compositor released meanwhile, and its configure.
    m_connection.dispatch();
    if (!m_connection.isReady()) {
        // What the toolkit draws takes over at the next frame.
        m_shown = false;
        return;
    }
    if (!m_shown || !m_configured)
        return;
    if (m_changed) {
        if (Buffer *buffer = freeBuffer()) {
            std::memcpy(buffer->data, m_frame.constBits(), buffer->bytes);
            buffer->held = true;
            m_changed = false;
            wl_surface_attach(m_surface, buffer->buffer, 0, 0);
            wl_surface_damage(m_surface, 0, 0, m_frame.width() / m_scale, m_frame.height() / m_scale);
            wl_surface_commit(m_surface);
        }
    }
    if (std::exchange(m_moved, false))
        wl_surface_commit(m_layerSurface);
    wl_display_flush(m_connection.display());
}
