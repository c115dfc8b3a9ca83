#include "Shared/MarqueeOverlayDrawing.h"

#include "Platform/PanelOverlay.h"
#include "Shared/MarqueeText.h"

#include <QPainter>

MarqueeOverlayDrawing::MarqueeOverlayDrawing(MarqueeText &text)
    : m_text(text)
{
}

bool MarqueeOverlayDrawing::prepare(const Geometry &geometry)
{
    m_frame = QImage(geometry.area.size(), QImage::Format_ARGB32_Premultiplied);
    return !m_frame.isNull();
}

void MarqueeOverlayDrawing::drawFrame(PanelOverlay &overlay, const Geometry &geometry, MonotonicTime frame)
{
    if (!overlay.drawsMasked()) {
        QPainter painter(&m_frame);
        painter.setRenderHints(geometry.renderHints);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(), geometry.background);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.translate(geometry.origin);
        painter.scale(geometry.devicePixelRatio, geometry.devicePixelRatio);
        painter.setOpacity(geometry.opacity);
        m_text.drawGlide(painter, geometry.devicePixelRatio, frame);
        painter.end();
        overlay.draw(m_frame, QPoint());
        return;
    }
    const MarqueeText::Glide glide = m_text.glide(geometry.devicePixelRatio, frame);
    if (!overlay.hasPicture(label) || glide.label.cacheKey() != m_labelKey) {
        overlay.setPicture(label, glide.label.toImage());
        m_labelKey = glide.label.cacheKey();
    }
    if (!overlay.hasPicture(fade) || glide.fade.cacheKey() != m_fadeKey) {
        overlay.setPicture(fade, glide.fade);
        m_fadeKey = glide.fade.cacheKey();
    }
    // The field's layer where the painter puts it: on whole device pixels.
    const QRect field(geometry.origin.toPoint(), glide.fade.size());
    overlay.drawMasked(field, label, glide.positions, fade, geometry.opacity);
}
