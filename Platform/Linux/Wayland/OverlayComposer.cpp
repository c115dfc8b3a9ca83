#include "Platform/Linux/Wayland/OverlayComposer.h"

#include <QPainter>

#include <cstring>

void OverlayComposer::start(const QImage &background, const QRect &frame)
{
    if (m_frame.size() != frame.size())
        m_frame = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
    m_background = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Device pixels: a painter would scale an image of another ratio.
    m_background.setDevicePixelRatio(1);
    m_area = QRect(-frame.topLeft(), m_background.size()).intersected(m_frame.rect());
    replace(m_background, QPoint());
    m_changed = true;
}

void OverlayComposer::setPicture(int index, const QImage &image)
{
    std::optional<QImage> *picture = m_pictures.slot(index);
    if (!picture)
        return;
    *picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    (*picture)->setDevicePixelRatio(1);
}

void OverlayComposer::put(int index, const QPoint &position)
{
    if (const QImage *picture = m_pictures.find(index))
        replace(*picture, position);
}

void OverlayComposer::draw(const QImage &image, const QPoint &position)
{
    replace(image, position);
}

void OverlayComposer::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    const QImage *picture = m_pictures.find(index);
    const QImage *mask = m_pictures.find(maskIndex);
    if (!picture || !mask || m_frame.isNull() || area.isEmpty())
        return;
    if (m_layer.size() != area.size())
        m_layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_layer.fill(Qt::transparent);
    QPainter layer(&m_layer);
    for (const QPoint &position : positions)
        layer.drawImage(position, *picture);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layer.drawImage(QPoint(), *mask);
    layer.end();
    QPainter frame(&m_frame);
    frame.setClipRect(m_area);
    frame.translate(m_area.topLeft());
    frame.setCompositionMode(QPainter::CompositionMode_Source);
    frame.drawImage(area.topLeft(), m_background, area);
    frame.setCompositionMode(QPainter::CompositionMode_SourceOver);
    frame.setOpacity(opacity);
    frame.drawImage(area.topLeft(), m_layer);
    m_changed = true;
}

void OverlayComposer::replace(const QImage &image, const QPoint &position)
{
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
    m_changed = true;
}
