#include "Rendering.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace Rendering {

namespace {

QImage renderOn(const QColor &background, QGraphicsScene &scene, const QRectF &area, qreal devicePixelRatio)
{
    QImage image((area.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(), area.size()), area);
    painter.end();
    return image;
}

} // namespace

QImage renderOnBlack(QGraphicsScene &scene, const QRectF &area, qreal devicePixelRatio)
{
    return renderOn(Qt::black, scene, area, devicePixelRatio);
}

QImage renderOnTransparent(QGraphicsScene &scene, const QRectF &area, qreal devicePixelRatio)
{
    return renderOn(Qt::transparent, scene, area, devicePixelRatio);
}

QRect inkBounds(const QImage &image, const QRect &within)
{
    QRect bounds;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int pixelsOfColor(const QImage &image, const QRect &within, const QColor &color, int tolerance)
{
    int count = 0;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
                && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
        }
    }
    return count;
}

int greyOf(const QColor &tint, int background)
{
    const double alpha = tint.alphaF();
    const auto channel = [&](int value) { return int(std::lround(value * alpha + background * (1 - alpha))); };
    return qGray(channel(tint.red()), channel(tint.green()), channel(tint.blue()));
}

QRect changedColumns(const QImage &before, const QImage &after, const QRect &within)
{
    QRect columns;
    const QRect area = within.intersected(before.rect()).intersected(after.rect());
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                columns |= QRect(x, area.top(), 1, area.height());
                break;
            }
        }
    }
    return columns;
}

::testing::AssertionResult changedCharactersRoll(const QImage &before, const QImage &during, const QImage &after, const QRect &within)
{
    const QRect changed = changedColumns(before, after, within);
    if (changed.isEmpty())
        return ::testing::AssertionFailure() << "the text did not change";
    const QRect still = inkBounds(before, changed) | inkBounds(after, changed);
    const QRect moving = inkBounds(during, changed);
    if (moving.top() < still.top() && moving.bottom() > still.bottom())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "while changing, the ink runs from " << moving.top() << " to " << moving.bottom()
                                         << ", still from " << still.top() << " to " << still.bottom();
}

} // namespace Rendering
