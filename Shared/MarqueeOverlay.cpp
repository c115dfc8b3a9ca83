#include "Shared/MarqueeOverlay.h"

#include "Platform/PanelOverlay.h"
#include "Shared/MarqueeText.h"

#include <QPainter>

MarqueeOverlay::MarqueeOverlay(MarqueeText &text)
    : ItemOverlay(text)
    , m_text(text)
{
}

bool MarqueeOverlay::prepare(const Geometry &geometry)
{
    m_frame = QImage(geometry.area.size(), QImage::Format_ARGB32_Premultiplied);
    return !m_frame.isNull();
}

void MarqueeOverlay::drawFrame(PanelOverlay &overlay, const Geometry &geometry)
{
    QPainter painter(&m_frame);
    painter.setRenderHints(geometry.renderHints);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(), geometry.background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(geometry.origin);
    painter.scale(geometry.devicePixelRatio, geometry.devicePixelRatio);
    painter.setOpacity(geometry.opacity);
    m_text.drawGlide(painter, geometry.devicePixelRatio);
    painter.end();
    overlay.draw(m_frame, QPoint());
}
