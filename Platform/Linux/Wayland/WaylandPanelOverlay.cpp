#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"

#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <wayland-client.h>

#include <cmath>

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
    : m_panel(&panel)
    , m_scale(scale)
    , m_transport(globals, scale, [this] { flush(); })
{
}

WaylandPanelOverlay::~WaylandPanelOverlay() = default;

void WaylandPanelOverlay::forgetParent()
{
    m_transport.leaveParent();
    m_shown = false;
}

void WaylandPanelOverlay::show(const QRect &area, const QImage &background)
{
    wl_surface *parent = m_panel ? WaylandNative::surfaceOf(*m_panel) : nullptr;
    if (!parent)
        return;
    const QRect covered = surfaceArea(area, m_scale);
    // Beyond the area the panel shows through.
    m_composer.start(background, covered.translated(-area.topLeft()));
    m_transport.place(parent, covered.topLeft());
    m_shown = true;
}

void WaylandPanelOverlay::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_transport.clear();
}

void WaylandPanelOverlay::flush()
{
    if (!m_shown || !m_composer.isChanged())
        return;
    // A frame that waits is sent when the compositor calls back.
    if (m_transport.send(m_composer.frame()))
        m_composer.sent();
}
