#include "Shared/CachedDropShadowEffect.h"

#include <QPainter>
#include <QPixmap>

CachedDropShadowEffect::CachedDropShadowEffect(QObject *parent)
    : QGraphicsDropShadowEffect(parent)
{
    const auto forget = [this] { m_drawn = QImage(); };
    connect(this, &QGraphicsDropShadowEffect::colorChanged, this, forget);
    connect(this, &QGraphicsDropShadowEffect::blurRadiusChanged, this, forget);
    connect(this, &QGraphicsDropShadowEffect::offsetChanged, this, forget);
}

CachedDropShadowEffect::~CachedDropShadowEffect() = default;

void CachedDropShadowEffect::draw(QPainter *painter)
{
    // Qt's effect draws the bare source then.
    if (blurRadius() <= 0 && offset().isNull()) {
        QGraphicsDropShadowEffect::draw(painter);
        return;
    }
    // The mode Qt's effect asks for: its own draw below then finds the same
    // pixmap in Qt's cache of the source.
    QPoint sourceOffset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &sourceOffset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    // Qt keeps the source's pixmap where the item only moved on the device
    // (another part of the scene rendered into an image, such as what lies
    // beneath an overlaid item): the same shadow, drawn at the new offset.
    if (m_drawn.isNull() || source.cacheKey() != m_sourceKey) {
        // The padded source holds the whole shadow. Qt's effect draws at the
        // source's device offset with the world transform reset, so the
        // window of this painter moves that offset to the image's origin.
        m_drawn = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        m_drawn.setDevicePixelRatio(source.devicePixelRatio());
        m_drawn.fill(Qt::transparent);
        const QRect area(sourceOffset, source.deviceIndependentSize().toSize());
        QPainter drawn(&m_drawn);
        drawn.setRenderHints(painter->renderHints());
        drawn.setWindow(area);
        drawn.setViewport(QRect(QPoint(), area.size()));
        QGraphicsDropShadowEffect::draw(&drawn);
        drawn.end();
        m_sourceKey = source.cacheKey();
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(sourceOffset, m_drawn);
    painter->restore();
}
