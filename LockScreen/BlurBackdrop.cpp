#include "LockScreen/BlurBackdrop.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

// Qt's own Gaussian-like blur of an image (exported by Qt Widgets, used by
// its blur effect).
Q_DECL_IMPORT void qt_blurImage(QImage &blurImage, qreal radius, bool quality, int transposed = 0);

namespace {

constexpr int blurScaleDown = 4;
// Qt's blur spreads about half as far as its radius says; twice the edge
// gives a ramp of about `holeEdge` points outside each hole.
constexpr double holeBlurRadius = 2 * BlurBackdrop::holeEdge;
// Three box blurs in a row are close to a Gaussian.
constexpr int boxPasses = 3;

// One box blur of `radius` pixels along the rows (or the columns) of a
// premultiplied image, the edge pixels repeated beyond the edges. The
// running sums are exact, so a flat area stays flat.
void boxBlur(QImage &image, int radius, Qt::Orientation orientation)
{
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const bool rows = orientation == Qt::Horizontal;
    const int length = rows ? image.width() : image.height();
    const int lines = rows ? image.height() : image.width();
    // From one pixel of a line to the next, and from one line to the next.
    const qsizetype step = rows ? 1 : stride;
    const qsizetype lineStep = rows ? stride : 1;
    const int width = 2 * radius + 1;
    const auto channel = [](QRgb pixel, int c) { return int((pixel >> (8 * c)) & 0xff); };
    // The line with its edge pixels repeated, and one more for the last step.
    std::vector<QRgb> padded(size_t(length + width));
    for (int l = 0; l < lines; ++l) {
        QRgb *line = pixels + l * lineStep;
        for (int i = 0; i < int(padded.size()); ++i)
            padded[size_t(i)] = line[std::clamp(i - radius, 0, length - 1) * step];
        int sums[4] = {};
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 4; ++c)
                sums[c] += channel(padded[size_t(i)], c);
        }
        for (int i = 0; i < length; ++i) {
            QRgb blurred = 0;
            for (int c = 0; c < 4; ++c) {
                blurred |= QRgb((sums[c] + width / 2) / width) << (8 * c);
                sums[c] += channel(padded[size_t(i + width)], c) - channel(padded[size_t(i)], c);
            }
            line[i * step] = blurred;
        }
    }
}

} // namespace

BlurBackdrop::BlurBackdrop(const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_size(size)
{
    updateMask(false);
}

BlurBackdrop::~BlurBackdrop() = default;

void BlurBackdrop::setCutouts(const QList<LoginUILocator::Item> &cutouts)
{
    if (cutouts == m_cutouts)
        return;
    m_cutouts = cutouts;
    updateMask(true);
}

void BlurBackdrop::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    updateMask(false);
}

void BlurBackdrop::setBeneath(const QImage &beneath)
{
    // Only the newest grab's blur is taken.
    m_blurs.supersedeLatest();
    m_beneath = beneath;
    m_blurred = QImage();
    updateCover();
    if (beneath.isNull())
        return;
    const double radius = blurRadius * beneath.width() / std::max(1.0, m_size.width());
    m_blurs.runLatest([beneath, radius](const std::atomic<bool> &) { return blurred(beneath, radius); },
                      [this](const QImage &result) {
                          m_blurred = result;
                          updateCover();
                          Q_EMIT beneathBlurred();
                      });
}

void BlurBackdrop::setSeesThrough(bool seesThrough)
{
    if (seesThrough == m_seesThrough)
        return;
    m_seesThrough = seesThrough;
    update();
}

QPainterPath BlurBackdrop::hole(const LoginUILocator::Item &item)
{
    QPainterPath path;
    switch (item.shape) {
    case LoginUILocator::Item::Shape::capsule: {
        const QRectF rect = item.frame.adjusted(-6, -3, 6, 3);
        const double radius = std::min(rect.height() / 2, 14.0);
        path.addRoundedRect(rect, radius, radius);
        break;
    }
    case LoginUILocator::Item::Shape::circle:
        path.addEllipse(item.frame.adjusted(-2, -2, 2, 2));
        break;
    }
    return path;
}

std::optional<QImage> BlurBackdrop::mask(const QSizeF &size, const QList<LoginUILocator::Item> &cutouts)
{
    const int width = int(size.width());
    const int height = int(size.height());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::black);

    QPainterPath holes;
    holes.setFillRule(Qt::WindingFill);
    for (const LoginUILocator::Item &item : cutouts)
        holes.addPath(hole(item));

    // The soft edge: the holes' shadow, blurred, punched out first; then the
    // holes themselves.
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(holes, Qt::black);
    }
    qt_blurImage(shadow, holeBlurRadius, true);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, shadow);
    painter.fillPath(holes, Qt::black);
    return image;
}

QImage BlurBackdrop::blurred(const QImage &image, double radius)
{
    QImage small = image.scaled(std::max(1, image.width() / blurScaleDown), std::max(1, image.height() / blurScaleDown),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A Gaussian that ends at the radius (three deviations); boxes of equal
    // width whose passes add up to its variance.
    const double deviation = radius / blurScaleDown / 3;
    const int box = int(std::lround((std::sqrt(12 * deviation * deviation / boxPasses + 1) - 1) / 2));
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (int pass = 0; pass < boxPasses; ++pass)
            boxBlur(small, box, orientation);
    }
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BlurBackdrop::updateMask(bool force)
{
    if (m_size.width() <= 0)
        return;
    if (!force && m_size == m_maskSize)
        return;
    m_maskSize = m_size;
    if (m_cutouts.isEmpty()) {
        m_mask = QImage();
    } else if (std::optional<QImage> image = mask(m_size, m_cutouts)) {
        m_mask = std::move(*image);
    }
    updateCover();
}

void BlurBackdrop::updateCover()
{
    if (m_mask.isNull() && m_blurred.isNull()) {
        m_cover = QImage();
    } else {
        const QSize size = m_mask.isNull() ? m_size.toSize() : m_mask.size();
        m_cover = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_cover.fill(Qt::transparent);
        QPainter painter(&m_cover);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect rect(QPoint(), size);
        if (!m_blurred.isNull())
            painter.drawImage(rect, m_blurred);
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, dimAlpha));
        if (!m_mask.isNull()) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(rect, m_mask);
        }
    }
    update();
}

void BlurBackdrop::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF bounds = boundingRect();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_seesThrough && !m_beneath.isNull())
        painter->drawImage(bounds, m_beneath);
    if (m_cover.isNull())
        painter->fillRect(bounds, QColor::fromRgbF(0, 0, 0, dimAlpha));
    else
        painter->drawImage(bounds, m_cover);
    painter->restore();
}
