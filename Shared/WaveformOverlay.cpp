#include "Shared/WaveformOverlay.h"

#include "Platform/PanelOverlay.h"
#include "Platform/WindowServer.h"
#include "Shared/Panel.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

WaveformOverlay::WaveformOverlay(WaveformView &view)
    : m_view(view)
{
}

WaveformOverlay::~WaveformOverlay() = default;

std::optional<WaveformOverlay::Placement> WaveformOverlay::placement() const
{
    const QGraphicsScene *scene = m_view.scene();
    if (!scene || scene->views().size() != 1)
        return std::nullopt;
    const auto *panel = qobject_cast<const Panel *>(scene->views().constFirst());
    QWindow *window = panel ? panel->windowHandle() : nullptr;
    if (!window || !panel->isVisible())
        return std::nullopt;
    const QTransform transform = m_view.deviceTransform(panel->viewportTransform());
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const double ratio = window->devicePixelRatio();
    const QPointF origin = (QPointF(transform.dx(), transform.dy()) + panel->viewport()->pos()) * ratio;
    return Placement{window, origin, ratio, m_view.size(), m_view.effectiveOpacity(), m_view.colors()};
}

bool WaveformOverlay::present()
{
    const std::optional<Placement> now = placement();
    if (!now || now != m_lastPlacement) {
        // Moving: the scene draws the view until it stands still.
        m_lastPlacement = now;
        m_unusable = false;
        m_presenting = false;
        return false;
    }
    if (m_unusable)
        return false;
    if (!m_overlay || !m_overlay->isShown() || m_stale) {
        m_stale = false;
        if (!prepare(*now)) {
            m_unusable = true;
            m_presenting = false;
            return false;
        }
    }
    const double deviceHeight = now->size.height() * now->devicePixelRatio;
    for (int bar = 0; bar < WaveformView::barCount; ++bar) {
        const int level = std::clamp(int(std::lround(deviceHeight * m_view.barScale(bar) * levelsPerPixel)), 0, m_levels);
        const int index = bar * (m_levels + 1) + level;
        if (!m_overlay->hasPicture(index))
            m_overlay->setPicture(index, barPicture(bar, level));
        m_overlay->put(index, m_columns[bar].topLeft());
    }
    m_overlay->flush();
    m_presenting = true;
    return true;
}

bool WaveformOverlay::prepare(const Placement &placement)
{
    if (m_overlayWindow != placement.window) {
        m_overlay.reset();
        m_prepared.reset();
        m_overlayWindow = placement.window;
        const auto *panel = qobject_cast<const Panel *>(m_view.scene()->views().constFirst());
        m_overlay = panel->windowServer().createOverlay(*placement.window);
    }
    if (!m_overlay || placement.size.isEmpty() || placement.colors.isEmpty())
        return false;
    // Bars cut by a clip (a silhouette smaller than the view) are drawn by
    // the scene, which clips them. A clip along the view's own edges cuts
    // nothing: a path does not contain a rectangle on its edge.
    constexpr double edge = 0.01;
    if (m_view.isClipped() && !m_view.clipPath().contains(m_view.boundingRect().adjusted(edge, edge, -edge, -edge)))
        return false;
    const QRect area = QRectF(placement.origin, placement.size * placement.devicePixelRatio).toAlignedRect();
    // The pictures depend on where the view stands within its pixels, not
    // on which pixels.
    Placement within = placement;
    within.window = nullptr;
    within.origin -= area.topLeft();
    const QImage background = capture(area, placement.devicePixelRatio);
    const bool changed = within != m_prepared || background != m_background;
    if (changed) {
        const double ratio = placement.devicePixelRatio;
        for (int bar = 0; bar < WaveformView::barCount; ++bar) {
            const QRectF bounds = m_view.barRect(bar, 1);
            const int left = int(std::floor(within.origin.x() + bounds.left() * ratio));
            const int right = int(std::ceil(within.origin.x() + bounds.right() * ratio));
            m_columns[bar] = QRect(left, 0, right - left, area.height()).intersected(QRect(QPoint(), area.size()));
            // Columns that share a pixel would cover each other's edge.
            if (bar > 0 && m_columns[bar].left() <= m_columns[bar - 1].right())
                return false;
        }
        m_overlay->clearPictures();
        m_levels = int(std::ceil(placement.size.height() * ratio * levelsPerPixel));
        m_prepared = within;
        m_background = background;
    }
    if (changed || area != m_area || !m_overlay->isShown()) {
        m_area = area;
        m_overlay->show(area, m_background);
    }
    return true;
}

QImage WaveformOverlay::capture(const QRect &area, double ratio)
{
    const auto *panel = qobject_cast<const Panel *>(m_view.scene()->views().constFirst());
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
    m_view.scene()->render(&painter, source, source);
    m_capturing = false;
    return image;
}

QImage WaveformOverlay::barPicture(int bar, int level) const
{
    const QRect &column = m_columns[bar];
    QImage picture = m_background.copy(column);
    QPainter painter(&picture);
    painter.translate(m_prepared->origin - QPointF(column.topLeft()));
    painter.scale(m_prepared->devicePixelRatio, m_prepared->devicePixelRatio);
    painter.setOpacity(m_prepared->opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = double(level) / levelsPerPixel / (m_prepared->size.height() * m_prepared->devicePixelRatio);
    WaveformView::drawBar(painter, m_view.barRect(bar, scale), m_view.gradient());
    return picture;
}

void WaveformOverlay::sceneRepainted()
{
    if (!m_overlay || !m_overlay->isShown())
        return;
    if (m_presenting)
        m_stale = true;
    else
        m_overlay->hide();
}

void WaveformOverlay::release()
{
    m_presenting = false;
}

void WaveformOverlay::hide()
{
    release();
    if (m_overlay)
        m_overlay->hide();
}
