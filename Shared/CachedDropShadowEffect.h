#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPoint>

// A drop shadow that looks exactly like QGraphicsDropShadowEffect but blurs
// its source only when the source changes (it is repainted, or moves on the
// device) or the shadow's colour, radius or offset do. Qt's effect blurs the
// whole source again at every paint that touches it, so a small item
// animating above a large shadowed shape would pay for a blur of the whole
// shape at every frame.
class CachedDropShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit CachedDropShadowEffect(QObject *parent = nullptr);
    ~CachedDropShadowEffect() override;

protected:
    void draw(QPainter *painter) override;

private:
    // The shadow with its source over it, as Qt's effect draws them, from
    // m_offset in the painter's device coordinates; made from the source
    // pixmap whose cache key is m_sourceKey.
    QImage m_drawn;
    QPoint m_offset;
    qint64 m_sourceKey = 0;
};
