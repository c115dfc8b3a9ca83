#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"

#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <wayland-client.h>

std::unique_ptr<WaylandPanelOverlay> WaylandPanelOverlay::create(const Globals &globals, QWindow &panel)
{
    if (!globals.display || !globals.compositor || !globals.subcompositor || !globals.shm || !panel.handle()
        || wl_proxy_get_version(reinterpret_cast<wl_proxy *>(globals.compositor)) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        return nullptr;
    // The toolkit destroys the panel's surface each time the window hides.
    auto overlay = std::unique_ptr<WaylandPanelOverlay>(new WaylandPanelOverlay(globals, panel));
    if (!WaylandNative::whenSurfaceGoes(panel, *overlay, [overlay = overlay.get()] { overlay->forgetParent(); })) {
        qCWarning(lcPlatform, "Quib: the toolkit does not tell when a panel's Wayland surface goes; its animations are drawn by the toolkit");
        return nullptr;
    }
    return overlay;
}

WaylandPanelOverlay::WaylandPanelOverlay(const Globals &globals, QWindow &panel)
    : m_panel(&panel)
    , m_transport(globals, [this] { flush(); })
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
    // The compositor may change the panel's scale at any time: the toolkit
    // draws it at the scale it was last told.
    const std::optional<SurfaceScale> scale = m_panel ? SurfaceScale::of(m_panel->devicePixelRatio()) : std::nullopt;
    if (!parent || !scale || !m_transport.canShow(*scale)) {
        hide();
        return;
    }
    const QRect covered = scale->covering(area);
    // Beyond the area the panel shows through.
    m_composer.start(background, covered.translated(-area.topLeft()));
    m_transport.place(parent, covered.topLeft(), *scale);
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
