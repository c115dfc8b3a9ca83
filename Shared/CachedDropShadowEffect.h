#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>

// A drop shadow that looks exactly like QGraphicsDropShadowEffect but blurs
// its source only when Qt's pixmap of the source changes (the source is
// repainted, or drawn under another scale or rotation) or the shadow's
// colour, radius or offset do; a move on the device draws the same shadow
// elsewhere, as Qt's does. Qt's effect blurs the whole source again at every
// paint that touches it, so a small item animating above a large shadowed
// shape would pay for a blur of the whole shape at every frame.
class CachedDropShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit CachedDropShadowEffect(QObject *parent = nullptr);
    ~CachedDropShadowEffect() override;

protected:
    void draw(QPainter *painter) override;

private:
    // The shadow with its source over it, as Qt's effect draws them from the
    // source's offset in the painter's device coordinates; made from the
    // source pixmap whose cache key is m_sourceKey.
    QImage m_drawn;
    qint64 m_sourceKey = 0;
};
