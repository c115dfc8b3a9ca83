#pragma once

#include "Support/MonotonicTime.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

class PanelOverlay;

// What an item draws through its panel's overlay (OverlayPresenter): made
// again each time where the item stands changes, then one frame after
// another, each for its time (frames may be drawn ahead of it).
class OverlayDrawing {
public:
    // Where the item stands in its overlay, and what lies beneath it.
    struct Geometry {
        // The overlay's area in the window, whole device pixels around the
        // item.
        QRect area;
        // The item's origin within the area (device pixels).
        QPointF origin;
        double devicePixelRatio = 1;
        double opacity = 1;
        QImage background;
        // The panel's, for drawing as the scene does.
        QPainter::RenderHints renderHints;
    };

    virtual ~OverlayDrawing() = default;

    // What frames draw from is made again for `geometry` (a new background,
    // place within the pixels or opacity); false when the item cannot be
    // drawn this way.
    virtual bool prepare(const Geometry &geometry) = 0;
    // Draws the frame of `frame` (prepared for `geometry`) into `overlay`.
    virtual void drawFrame(PanelOverlay &overlay, const Geometry &geometry, MonotonicTime frame) = 0;
};
