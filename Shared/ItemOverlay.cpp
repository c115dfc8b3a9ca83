#include "Shared/ItemOverlay.h"

#include "Platform/PanelOverlay.h"
#include "Platform/WindowServer.h"
#include "Shared/Panel.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

namespace {

// The one panel that shows `item`; none otherwise.
const Panel *panelOf(const QGraphicsItem &item)
{
    const QGraphicsScene *scene = item.scene();
    if (!scene || scene->views().size() != 1)
        return nullptr;
    return qobject_cast<const Panel *>(scene->views().constFirst());
}

} // namespace

ItemOverlay::ItemOverlay(QGraphicsItem &item)
    : m_item(item)
{
}

ItemOverlay::~ItemOverlay() = default;

bool ItemOverlay::isUnderEffect() const
{
    for (const QGraphicsItem *item = &m_item; item; item = item->parentItem()) {
        if (const QGraphicsEffect *effect = item->graphicsEffect(); effect && effect->isEnabled())
            return true;
    }
    return false;
}

bool ItemOverlay::isCutByClip() const
{
    // A clip along the item's own edges cuts nothing: a path does not
    // contain a rectangle on its edge.
    constexpr double edge = 0.01;
    return m_item.isClipped() && !m_item.clipPath().contains(m_item.boundingRect().adjusted(edge, edge, -edge, -edge));
}

std::optional<ItemOverlay::Placement> ItemOverlay::placement() const
{
    // An effect (a blur, a shadow) changes only what the scene draws.
    if (isUnderEffect())
        return std::nullopt;
    const Panel *panel = panelOf(m_item);
    QWindow *window = panel ? panel->windowHandle() : nullptr;
    // handle() first: winId() would make the window system's window.
    if (!window || !window->handle() || !panel->isVisible())
        return std::nullopt;
    const QTransform transform = m_item.deviceTransform(panel->viewportTransform());
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const double ratio = window->devicePixelRatio();
    const QPointF origin = (QPointF(transform.dx(), transform.dy()) + panel->viewport()->pos()) * ratio;
    return Placement{window, window->winId(), origin, ratio, m_item.boundingRect().size(), m_item.effectiveOpacity()};
}

bool ItemOverlay::present()
{
    const std::optional<Placement> now = placement();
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
        if (!show(*now)) {
            m_unusable = true;
            m_presenting = false;
            return false;
        }
    }
    drawFrame(*m_overlay, *m_geometry);
    m_overlay->flush();
    m_presenting = true;
    return m_overlay->isShown();
}

bool ItemOverlay::show(const Placement &placement)
{
    const Panel *panel = panelOf(m_item);
    if (m_overlayWindow != placement.window || m_overlayWindowId != placement.windowId) {
        m_overlay.reset();
        m_geometry.reset();
        m_overlayWindow = placement.window;
        m_overlayWindowId = placement.windowId;
        m_overlay = panel->windowServer().createOverlay(*placement.window);
    }
    if (!m_overlay || placement.size.isEmpty())
        return false;
    const QRect area = QRectF(placement.origin, placement.size * placement.devicePixelRatio).toAlignedRect();
    Geometry geometry{area, placement.origin - area.topLeft(), placement.devicePixelRatio, placement.opacity,
                      capture(area, placement.devicePixelRatio), panel->renderHints()};
    const bool changed = !m_geometry || geometry.background != m_geometry->background || geometry.origin != m_geometry->origin
        || geometry.devicePixelRatio != m_geometry->devicePixelRatio || geometry.opacity != m_geometry->opacity
        || geometry.renderHints != m_geometry->renderHints;
    if (changed && !prepare(geometry))
        return false;
    if (changed || !m_geometry || area != m_geometry->area || !m_overlay->isShown())
        m_overlay->show(area, geometry.background);
    m_geometry = std::move(geometry);
    // The window system may not show it where the item stands now.
    return m_overlay->isShown();
}

QImage ItemOverlay::capture(const QRect &area, double ratio)
{
    const Panel *panel = panelOf(m_item);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(panel->renderHints());
    painter.translate(-area.topLeft());
    painter.scale(ratio, ratio);
    painter.translate(panel->viewport()->pos());
    painter.setTransform(panel->viewportTransform(), true);
    const QRectF source = painter.transform().inverted().mapRect(QRectF(image.rect()));
    m_capturing = true;
    ++s_captures;
    m_item.scene()->render(&painter, source, source);
    --s_captures;
    m_capturing = false;
    return image;
}

void ItemOverlay::sceneRepainted()
{
    if (s_captures > 0 || !m_overlay || !m_overlay->isShown())
        return;
    // Through an effect, the scene's paint is the item's frame.
    if (m_presenting && !isUnderEffect())
        m_stale = true;
    else
        m_overlay->hide();
}

void ItemOverlay::release()
{
    m_presenting = false;
}

void ItemOverlay::hide()
{
    release();
    if (m_overlay)
        m_overlay->hide();
}
