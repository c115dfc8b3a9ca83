#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"

#include "Platform/Linux/Wayland/SurfaceEndUntold.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <wayland-client.h>

#include <utility>

std::unique_ptr<WaylandPanelOverlay> WaylandPanelOverlay::create(const Globals &globals, std::shared_ptr<OverlayFrameThread> thread, QWindow &panel)
{
    if (!thread || !globals.display || !globals.compositor || !globals.subcompositor || !globals.shm || !panel.handle()
        || wl_proxy_get_version(reinterpret_cast<wl_proxy *>(globals.compositor)) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        return nullptr;
    // The toolkit destroys the panel's surface each time the window hides.
    auto overlay = std::unique_ptr<WaylandPanelOverlay>(new WaylandPanelOverlay(globals, std::move(thread), panel));
    if (!WaylandNative::whenSurfaceGoes(panel, *overlay, [overlay = overlay.get()] { overlay->forgetParent(); })) {
        qCWarning(lcWayland, "Quib: %s (a panel); its animations are drawn by the toolkit", surfaceEndUntold);
        return nullptr;
    }
    return overlay;
}

WaylandPanelOverlay::WaylandPanelOverlay(const Globals &globals, std::shared_ptr<OverlayFrameThread> thread, QWindow &panel)
    : m_globals(globals)
    , m_panel(&panel)
    , m_thread(std::move(thread))
    , m_onThread(m_thread->add(globals))
{
}

WaylandPanelOverlay::~WaylandPanelOverlay()
{
    if (m_subsurface)
        wl_subsurface_destroy(m_subsurface);
    m_thread->remove(m_onThread);
}

void WaylandPanelOverlay::forgetParent()
{
    // The toolkit may tell twice.
    if (!m_subsurface)
        return;
    wl_subsurface_destroy(m_subsurface);
    m_subsurface = nullptr;
    m_parent = nullptr;
    m_position.reset();
    wl_display_flush(m_globals.display);
    m_shown = false;
    m_placement.reset();
    m_pass.clear();
    m_changes.emplace_back(std::in_place_type<OverlayFrameThread::Hiding>);
    handOver();
}

void WaylandPanelOverlay::show(const QRect &area, const QImage &background)
{
    wl_surface *parent = m_panel ? WaylandNative::surfaceOf(*m_panel) : nullptr;
    // The compositor may change the panel's scale at any time: the toolkit
    // draws it at the scale it was last told.
    const std::optional<SurfaceScale> scale = m_panel ? SurfaceScale::of(m_panel->devicePixelRatio()) : std::nullopt;
    if (!parent || !scale || !m_thread->canShow(m_onThread, *scale)) {
        hide();
        return;
    }
    Placement placement{scale->covering(area), *scale, background};
    placeOn(parent, scale->toPoints(placement.covered.topLeft()));
    m_shown = true;
    // Shown as it is: the frames kept still show.
    if (placement == m_placement)
        return;
    // Beyond the area the panel shows through.
    m_changes.push_back(OverlayFrameThread::Placement{background, placement.covered.translated(-area.topLeft()), *scale});
    m_placement = std::move(placement);
}

void WaylandPanelOverlay::placeOn(wl_surface *parent, const QPoint &position)
{
    if (parent != m_parent) {
        if (m_subsurface)
            wl_subsurface_destroy(m_subsurface);
        m_parent = parent;
        m_subsurface = wl_subcompositor_get_subsurface(m_globals.subcompositor, m_thread->surface(m_onThread), m_parent);
        wl_subsurface_set_desync(m_subsurface);
        m_position.reset();
    }
    if (position == m_position)
        return;
    m_position = position;
    wl_subsurface_set_position(m_subsurface, position.x(), position.y());
    // The subsurface and its position take effect with the panel's next
    // state.
    wl_surface_commit(m_parent);
    wl_display_flush(m_globals.display);
}

void WaylandPanelOverlay::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_placement.reset();
    m_pass.clear();
    m_changes.emplace_back(std::in_place_type<OverlayFrameThread::Hiding>);
    handOver();
}

void WaylandPanelOverlay::setPicture(int index, const QImage &image)
{
    std::optional<QImage> *picture = m_pictures.slot(index);
    if (!picture)
        return;
    *picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Device pixels: a painter would scale an image of another ratio.
    (*picture)->setDevicePixelRatio(1);
}

void WaylandPanelOverlay::put(int index, const QPoint &position)
{
    if (const QImage *picture = m_pictures.find(index))
        m_pass.add(OverlayFrame::Replace{*picture, position});
}

void WaylandPanelOverlay::draw(const QImage &image, const QPoint &position)
{
    m_pass.add(OverlayFrame::Replace{image, position});
}

void WaylandPanelOverlay::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    const QImage *picture = m_pictures.find(index);
    const QImage *mask = m_pictures.find(maskIndex);
    if (picture && mask)
        m_pass.add(OverlayFrame::Masked{area, *picture, {positions.begin(), positions.end()}, *mask, opacity});
}

void WaylandPanelOverlay::beginFrame(MonotonicTime at)
{
    m_pass.beginFrame(at);
}

void WaylandPanelOverlay::flush()
{
    if (!m_shown) {
        m_pass.clear();
        return;
    }
    if (!m_pass.isEmpty())
        m_changes.push_back(m_pass.take());
    // A placement flushed without a frame shows its background at once.
    else if (!m_changes.empty())
        m_changes.push_back(std::vector<OverlayFrame>{OverlayFrame{}});
    handOver();
}

void WaylandPanelOverlay::handOver()
{
    m_thread->hand(m_onThread, std::exchange(m_changes, {}));
}
