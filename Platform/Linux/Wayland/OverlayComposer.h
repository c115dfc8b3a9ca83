#pragma once

#include "Platform/OverlayPictures.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <span>

// A panel overlay's frames composed in memory, as the toolkit's painter
// composes them, from pictures kept by index: a picture put or an image
// drawn replaces what lies beneath it (row copies, no painter); a masked
// layer holds a picture at each of its places, its alpha multiplied by a
// mask's (DestinationIn), and goes over the background at an opacity (a
// layer image kept between frames). Positions are in the overlay's area,
// and what is put or drawn is cut at its edges; the frame may reach beyond
// it, and is clear there. Images only: what shows the frame is another's
// (ShmFrameTransport).
class OverlayComposer {
public:
    // Frames from now on cover `frame` (in the area's coordinates; it holds
    // the area, from (0, 0) at the background's size): the background in
    // the area, clear beyond.
    void start(const QImage &background, const QRect &frame);

    void setPicture(int index, const QImage &image);
    bool hasPicture(int index) const { return m_pictures.find(index) != nullptr; }
    void clearPictures() { m_pictures.clear(); }

    void put(int index, const QPoint &position);
    void draw(const QImage &image, const QPoint &position);
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity);

    // The frame as composed so far, premultiplied ARGB; null before start().
    const QImage &frame() const { return m_frame; }
    // Whether the frame changed since it was last sent (sent()).
    bool isChanged() const { return m_changed; }
    void sent() { m_changed = false; }

private:
    // Copies `image` into the frame at `position` of the area, replacing
    // what was there.
    void replace(const QImage &image, const QPoint &position);

    QImage m_frame;
    // The area in the frame.
    QRect m_area;
    QImage m_background;
    QImage m_layer;
    OverlayPictures<QImage> m_pictures;
    bool m_changed = false;
};
