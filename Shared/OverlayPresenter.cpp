#include "Shared/OverlayPresenter.h"

#include "Platform/PanelOverlay.h"
#include "Shared/FrameClock.h"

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

void OverlayPresenter::setHost(OverlayHost *host)
{
    m_host = host;
    m_placementKnown = false;
}

std::optional<MonotonicTime> OverlayPresenter::present(OverlayDrawing &drawing, FrameClock &clock, MonotonicTime frame,
                                                       std::optional<MonotonicTime> endsAt)
{
    if (!m_host) {
        m_lastPlacement.reset();
        m_presenting = false;
        return std::nullopt;
    }
    if (!m_placementKnown || m_host->generation() != m_hostGeneration) {
        const std::optional<Placement> now = placement(*m_host);
        m_hostGeneration = m_host->generation();
        if (!now || now != m_lastPlacement) {
            // Moving: the scene draws the item until it stands still.
            m_lastPlacement = now;
            m_placementKnown = false;
            m_unusable = false;
            m_presenting = false;
            return std::nullopt;
        }
        m_placementKnown = true;
    }
    if (m_unusable)
        return std::nullopt;
    if (!m_overlay || !m_overlay->isShown() || m_stale) {
        m_stale = false;
        // A clip can end while the item stands still (a holder laid out
        // after the item's first frames): asked again at each frame.
        if (isCutByClip()) {
            m_placementKnown = false;
            m_presenting = false;
            return std::nullopt;
        }
        if (!show(*m_host, *m_lastPlacement, drawing)) {
            m_unusable = true;
            m_presenting = false;
            return std::nullopt;
        }
    }
    MonotonicTime shownUntil = frame;
    const int ahead = m_overlay->framesAhead();
    if (ahead <= 1) {
        drawing.drawFrame(*m_overlay, *m_geometry, frame);
    } else {
        for (int index = 0;; ++index) {
            const MonotonicTime at = Scheduler::frameAt(frame, index);
            if (index > 0 && endsAt && at > *endsAt) {
                shownUntil = *endsAt;
                break;
            }
            if (index == ahead) {
                shownUntil = at;
                break;
            }
            m_overlay->beginFrame(at);
            drawing.drawFrame(*m_overlay, *m_geometry, at);
        }
    }
    clock.atPassEnd(this, [overlay = std::weak_ptr<PanelOverlay>(m_overlay)] {
        if (const std::shared_ptr<PanelOverlay> shown = overlay.lock())
            shown->flush();
    });
    m_presenting = true;
    if (!m_overlay->isShown())
        return std::nullopt;
    return shownUntil;
}

bool OverlayPresenter::show(OverlayHost &host, const Placement &placement, OverlayDrawing &drawing)
{
    const OverlayHost::Placement &inWindow = placement.inWindow;
    if (m_overlayWindow != inWindow.window || m_overlayWindowId != inWindow.windowId) {
        m_overlay.reset();
        m_geometry.reset();
        m_overlayWindow = inWindow.window;
        m_overlayWindowId = inWindow.windowId;
        m_overlay = std::shared_ptr<PanelOverlay>(host.createOverlay());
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

bool OverlayPresenter::sceneRepainted()
{
    if (s_captures > 0)
        return false;
    // A paint follows whatever may move the item (an effect, an opacity, a
    // clip, a new place): where it stands is taken again now, and a change
    // hands the item to the scene that paints it.
    m_placementKnown = false;
    if (!m_overlay || !m_overlay->isShown())
        return false;
    if (m_presenting && m_host && placement(*m_host) != m_lastPlacement)
        release();
    // Through an effect, the scene's paint is the item's frame.
    if (m_presenting && !isUnderEffect()) {
        m_stale = true;
        return true;
    }
    m_overlay->hide();
    return false;
}

void OverlayPresenter::release()
{
    m_presenting = false;
}

void OverlayPresenter::hide()
{
    release();
    m_placementKnown = false;
    if (m_overlay)
        m_overlay->hide();
}
