#include "OverlayPixels.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace OverlayPixels {

QImage varied(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = (x * 37 + y * 11 + seed) % 256;
            image.setPixel(x, y, qPremultiply(qRgba((x * 7 + seed) % 256, (y * 29) % 256, (x * y + seed) % 256, alpha)));
        }
    }
    return image;
}

QImage background(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 30, 36));
    gradient.setColorAt(1, QColor(200, 40, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage fades(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient fade(0, 0, size.width(), 0);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(0.06, Qt::black);
    fade.setColorAt(0.92, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(image.rect(), fade);
    return image;
}

::testing::AssertionResult differByAtMost(const QImage &shown, const QImage &expected, int tolerance)
{
    if (shown.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    int largest = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const QRgb q = expected.pixel(x, y);
            if (p == q)
                continue;
            if (differing++ == 0)
                first = QPoint(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    if (largest <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, by up to " << largest << ", the first at " << first.x() << ","
                                         << first.y() << ": " << std::hex << shown.pixel(first) << " for " << expected.pixel(first);
}

} // namespace OverlayPixels
