#include "Shared/OverlayPresenter.h"

#include "Platform/PanelOverlay.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>

OverlayPresenter::OverlayPresenter(QGraphicsItem &item)
    : m_item(item)
{
}

OverlayPresenter::~OverlayPresenter() = default;

bool OverlayPresenter::isUnderEffect() const
{
    for (const QGraphicsItem *item = &m_item; item; item = item->parentItem()) {
        if (const QGraphicsEffect *effect = item->graphicsEffect(); effect && effect->isEnabled())
            return true;
    }
    return false;
}

bool OverlayPresenter::isCutByClip() const
{
    // A clip along the item's own edges cuts nothing: a path does not
    // contain a rectangle on its edge.
    constexpr double edge = 0.01;
    return m_item.isClipped() && !m_item.clipPath().contains(m_item.boundingRect().adjusted(edge, edge, -edge, -edge));
}

std::optional<OverlayPresenter::Placement> OverlayPresenter::placement(const OverlayHost &host) const
{
    // An effect (a blur, a shadow) changes only what the scene draws.
    if (isUnderEffect())
        return std::nullopt;
    const std::optional<OverlayHost::Placement> inWindow = host.placementOf(m_item);
    if (!inWindow)
        return std::nullopt;
    return Placement{*inWindow, m_item.boundingRect().size(), m_item.effectiveOpacity()};
}

bool OverlayPresenter::present(OverlayDrawing &drawing)
{
    OverlayHost *host = m_item.scene() ? OverlayHost::of(*m_item.scene()) : nullptr;
    const std::optional<Placement> now = host ? placement(*host) : std::nullopt;
    if (!now || now != m_lastPlacement) {
        // Moving: the scene draws the item until it stands still.
        m_lastPlacement = now;
        m_unusable = false;
        m_presenting = false;
        return false;
    }
    if (m_unusable)
        return false;
    if (!m_overlay || !m_overlay->isShown() || m_stale) {
        m_stale = false;
        // A clip can end while the item stands still (a holder laid out
        // after the item's first frames): asked again at each frame.
        if (isCutByClip()) {
            m_presenting = false;
            return false;
        }
        if (!show(*host, *now, drawing)) {
            m_unusable = true;
            m_presenting = false;
            return false;
        }
    }
    drawing.drawFrame(*m_overlay, *m_geometry);
    m_overlay->flush();
    m_presenting = true;
    return m_overlay->isShown();
}

bool OverlayPresenter::show(OverlayHost &host, const Placement &placement, OverlayDrawing &drawing)
{
    const OverlayHost::Placement &inWindow = placement.inWindow;
    if (m_overlayWindow != inWindow.window || m_overlayWindowId != inWindow.windowId) {
        m_overlay.reset();
        m_geometry.reset();
        m_overlayWindow = inWindow.window;
        m_overlayWindowId = inWindow.windowId;
        m_overlay = host.createOverlay();
    }
    if (!m_overlay || placement.size.isEmpty())
        return false;
    const QRect area = QRectF(inWindow.origin, placement.size * inWindow.devicePixelRatio).toAlignedRect();
    OverlayDrawing::Geometry geometry{area,
                                      inWindow.origin - area.topLeft(),
                                      inWindow.devicePixelRatio,
                                      placement.opacity,
                                      capture(host, area, inWindow.devicePixelRatio),
                                      host.renderHints()};
    const bool changed = !m_geometry || geometry.background != m_geometry->background || geometry.origin != m_geometry->origin
        || geometry.devicePixelRatio != m_geometry->devicePixelRatio || geometry.opacity != m_geometry->opacity
        || geometry.renderHints != m_geometry->renderHints;
    if (changed && !drawing.prepare(geometry))
        return false;
    if (changed || !m_geometry || area != m_geometry->area || !m_overlay->isShown())
        m_overlay->show(area, geometry.background);
    m_geometry = std::move(geometry);
    // The window system may not show it where the item stands now.
    return m_overlay->isShown();
}

QImage OverlayPresenter::capture(const OverlayHost &host, const QRect &area, double ratio)
{
    m_capturing = true;
    ++s_captures;
    QImage image = host.render(area, ratio);
    --s_captures;
    m_capturing = false;
    return image;
}

void OverlayPresenter::sceneRepainted()
{
    if (s_captures > 0 || !m_overlay || !m_overlay->isShown())
        return;
    // Through an effect, the scene's paint is the item's frame.
    if (m_presenting && !isUnderEffect())
        m_stale = true;
    else
        m_overlay->hide();
}

void OverlayPresenter::release()
{
    m_presenting = false;
}

void OverlayPresenter::hide()
{
    release();
    if (m_overlay)
        m_overlay->hide();
}
