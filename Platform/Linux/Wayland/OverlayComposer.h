#pragma once

#include "Platform/Linux/Wayland/OverlayFrame.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <span>

// A panel overlay's frames composed in memory, as the toolkit's painter
// composes them: a picture put or an image drawn replaces what lies beneath
// it (row copies, no painter); a masked layer holds a picture at each of its
// places, its alpha multiplied by a mask's (DestinationIn), and goes over
// the background at an opacity (a layer image kept between frames).
// Positions are in the overlay's area, and what is put or drawn is cut at
// its edges; the frame may reach beyond it, and is clear there. Images only:
// what shows the frame is another's (ShmFrameTransport). Used by one thread
// at a time (the overlay's).
class OverlayComposer {
public:
    // Frames from now on cover `frame` (in the area's coordinates; it holds
    // the area, from (0, 0) at the background's size): the background in
    // the area, clear beyond.
    void start(const QImage &background, const QRect &frame);

    // What a recorded frame puts and draws, over the frame composed so far.
    void compose(const OverlayFrame &frame);
    // `image` replaces what lies beneath it at `position` of the area.
    void replace(const QImage &image, const QPoint &position);
    void drawMasked(const QRect &area, const QImage &picture, std::span<const QPoint> positions, const QImage &mask, double opacity);

    // The frame as composed so far, premultiplied ARGB; null before start().
    const QImage &frame() const { return m_frame; }

private:
    QImage m_frame;
    // The area in the frame.
    QRect m_area;
    QImage m_background;
    QImage m_layer;
};
