#include "Platform/Linux/Wayland/OverlayComposer.h"

#include <QPainter>

#include <cstring>

namespace {

// Device pixels: a painter would scale an image of another ratio.
QImage devicePixels(const QImage &image)
{
    if (image.devicePixelRatio() == 1)
        return image;
    QImage pixels = image;
    pixels.setDevicePixelRatio(1);
    return pixels;
}

} // namespace

void OverlayComposer::start(const QImage &background, const QRect &frame)
{
    if (m_frame.size() != frame.size())
        m_frame = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
    m_background = devicePixels(background.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    m_area = QRect(-frame.topLeft(), m_background.size()).intersected(m_frame.rect());
    replace(m_background, QPoint());
}

void OverlayComposer::compose(const OverlayFrame &frame)
{
    for (const OverlayFrame::Step &step : frame.steps) {
        if (const auto *replaced = std::get_if<OverlayFrame::Replace>(&step))
            replace(replaced->image, replaced->position);
        else if (const auto *masked = std::get_if<OverlayFrame::Masked>(&step))
            drawMasked(masked->area, masked->picture, masked->positions, masked->mask, masked->opacity);
    }
}

void OverlayComposer::drawMasked(const QRect &area, const QImage &picture, std::span<const QPoint> positions, const QImage &mask, double opacity)
{
    if (m_frame.isNull() || area.isEmpty())
        return;
    if (m_layer.size() != area.size())
        m_layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    QPainter layer(&m_layer);
    const QImage pictureInPixels = devicePixels(picture);
    for (const QPoint &position : positions)
        layer.drawImage(position, pictureInPixels);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layer.drawImage(QPoint(), devicePixels(mask));
    layer.end();
    QPainter frame(&m_frame);
    frame.setClipRect(m_area);
    frame.translate(m_area.topLeft());
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(area.topLeft(), m_background, area);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    frame.setOpacity(opacity);
    frame.drawImage(area.topLeft(), m_layer);
}

void OverlayComposer::replace(const QImage &image, const QPoint &position)
{
    if (m_frame.isNull())
        return;
    // Row by row, without a painter: a frame's few small pictures cost a
    // few copies.
    const QImage pixels = image.format() == m_frame.format() ? image : image.convertToFormat(m_frame.format());
    const QRect target = QRect(position + m_area.topLeft(), pixels.size()).intersected(m_area);
    if (target.isEmpty())
        return;
    const QPoint source = target.topLeft() - position - m_area.topLeft();
    for (int row = 0; row < target.height(); ++row) {
        std::memcpy(m_frame.scanLine(target.top() + row) + target.left() * 4, pixels.constScanLine(source.y() + row) + source.x() * 4,
                    std::size_t(target.width()) * 4);
    }
}
