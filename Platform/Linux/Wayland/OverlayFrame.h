#pragma once

#include "Support/MonotonicTime.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>
#include <variant>
#include <vector>

// One frame of an overlay as the main thread recorded it, for the overlay's
// thread to compose at its time (OverlayComposer): what was put and drawn
// into it, in order, over the frame before it. Its images are the toolkit's
// implicitly shared ones: a frame holds them as they were when it was
// recorded, whatever the overlay is given later, and a copy sends no pixels.
// Their reference counts are atomic, so the two threads may hold one image.
struct OverlayFrame {
    // A picture put or an image drawn: it replaces what lies beneath it.
    struct Replace {
        QImage image;
        QPoint position;
    };
    // A masked layer (PanelOverlay::drawMasked), its pictures by value.
    struct Masked {
        QRect area;
        QImage picture;
        std::vector<QPoint> positions;
        QImage mask;
        double opacity = 1;
    };
    using Step = std::variant<Replace, Masked>;

    // None for a frame shown as soon as it is handed over: what was put and
    // drawn without a frame begun.
    std::optional<MonotonicTime> at;
    std::vector<Step> steps;
};
