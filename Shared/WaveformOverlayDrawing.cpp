#include "Shared/WaveformOverlayDrawing.h"

#include "Platform/PanelOverlay.h"

#include <QPainter>

#include <cmath>

WaveformOverlayDrawing::WaveformOverlayDrawing(WaveformView &view)
    : m_view(view)
{
}

bool WaveformOverlayDrawing::prepare(const Geometry &geometry)
{
    if (m_view.colors().isEmpty())
        return false;
    const double ratio = geometry.devicePixelRatio;
    for (int bar = 0; bar < WaveformView::barCount; ++bar) {
        const QRectF bounds = m_view.barRect(bar, 1);
        const int left = int(std::floor(geometry.origin.x() + bounds.left() * ratio));
        const int right = int(std::ceil(geometry.origin.x() + bounds.right() * ratio));
        m_columns[bar] = QRect(left, 0, right - left, geometry.area.height()).intersected(QRect(QPoint(), geometry.area.size()));
        // Columns that share a pixel would cover each other's edge.
        if (bar > 0 && m_columns[bar].left() <= m_columns[bar - 1].right())
            return false;
    }
    m_levels = int(std::ceil(m_view.size().height() * ratio * levelsPerPixel));
    // Made again at the first frame.
    m_colors.clear();
    return true;
}

void WaveformOverlayDrawing::drawFrame(PanelOverlay &overlay, const Geometry &geometry, MonotonicTime frame)
{
    if (m_colors != m_view.colors()) {
        overlay.clearPictures();
        m_colors = m_view.colors();
    }
    const double deviceHeight = m_view.size().height() * geometry.devicePixelRatio;
    for (int bar = 0; bar < WaveformView::barCount; ++bar) {
        const int level = std::clamp(int(std::lround(deviceHeight * m_view.barScale(bar, frame) * levelsPerPixel)), 0, m_levels);
        const int index = bar * (m_levels + 1) + level;
        if (!overlay.hasPicture(index))
            overlay.setPicture(index, barPicture(geometry, bar, level));
        overlay.put(index, m_columns[bar].topLeft());
    }
}

QImage WaveformOverlayDrawing::barPicture(const Geometry &geometry, int bar, int level) const
{
    const QRect &column = m_columns[bar];
    QImage picture = geometry.background.copy(column);
    QPainter painter(&picture);
    painter.setRenderHints(geometry.renderHints);
    painter.translate(geometry.origin - QPointF(column.topLeft()));
    painter.scale(geometry.devicePixelRatio, geometry.devicePixelRatio);
    painter.setOpacity(geometry.opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = double(level) / levelsPerPixel / (m_view.size().height() * geometry.devicePixelRatio);
    WaveformView::drawBar(painter, m_view.barRect(bar, scale), m_view.gradient());
    return picture;
}
