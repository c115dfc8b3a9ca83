#include "Shared/CachedDropShadowEffect.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QRectF area(0, 0, 240, 160);

QPainterPath card(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 18, 18);
    return path;
}

// A black card casting a shadow, at a position that is not a whole pixel.
struct ShadowedCard {
    explicit ShadowedCard(QGraphicsEffect *effect)
    {
        item->setBrush(Qt::black);
        item->setPen(Qt::NoPen);
        item->setPath(card(QRectF(40.5, 20.25, 150, 90)));
        item->setGraphicsEffect(effect);
        scene.addItem(item);
    }
    QGraphicsScene scene;
    QGraphicsPathItem *item = new QGraphicsPathItem;
};

// The scene's `part` on `background`, in the format of the app's windows.
QImage render(QGraphicsScene &scene, const QColor &background, qreal ratio, const QRectF &part = area)
{
    QImage image((part.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(), part.size()), part);
    painter.end();
    return image;
}

// The largest difference of any channel of any pixel.
int difference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// The cached shadow draws what Qt's draws, at both pixel ratios, and again
// after its source or its own parameters change.
TEST(CachedDropShadowEffectUi, DrawsWhatQtsDropShadowDraws)
{
    for (const qreal ratio : {1.0, 2.0}) {
        auto *qts = new QGraphicsDropShadowEffect;
        QGraphicsDropShadowEffect *cached = new CachedDropShadowEffect;
        for (QGraphicsDropShadowEffect *effect : {qts, cached}) {
            effect->setColor(QColor::fromRgbF(0, 0, 0, 0.55));
            effect->setBlurRadius(18);
            effect->setOffset(0, 8);
        }
        ShadowedCard expected(qts);
        ShadowedCard drawn(cached);
        // A part of the scene drawn into an image of its own, as what lies
        // beneath an overlaid item is taken: the source lies elsewhere on
        // that device, and the shadow with it.
        const QRectF part(50, 60, 90, 40);
        const auto compare = [&](const char *when) {
            for (const QColor &background : {QColor(Qt::transparent), QColor(Qt::white)}) {
                const QImage wanted = render(expected.scene, background, ratio);
                const QImage wantedPart = render(expected.scene, background, ratio, part);
                // Twice: the second time from the cache; then a part, and the
                // whole again.
                for (const char *pass : {"", ", again"})
                    EXPECT_EQ(difference(render(drawn.scene, background, ratio), wanted), 0) << when << pass << " at ratio " << ratio << " on " << background.name(QColor::HexArgb).toStdString();
                EXPECT_EQ(difference(render(drawn.scene, background, ratio, part), wantedPart), 0) << when << ", a part, at ratio " << ratio;
                EXPECT_EQ(difference(render(drawn.scene, background, ratio), wanted), 0) << when << ", whole after a part, at ratio " << ratio;
            }
        };
        compare("at first");

        for (ShadowedCard *each : {&expected, &drawn})
            each->item->setPath(card(QRectF(60, 30, 110, 70.5)));
        compare("with a new path");

        for (QGraphicsDropShadowEffect *effect : {qts, cached}) {
            effect->setBlurRadius(8);
            effect->setOffset(3, 4);
            effect->setColor(QColor(200, 0, 0, 180));
        }
        compare("with a new radius, offset and colour");

        for (ShadowedCard *each : {&expected, &drawn})
            each->item->setPos(7.5, 3);
        compare("moved");
    }
}
