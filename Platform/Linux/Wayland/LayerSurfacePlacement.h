#pragma once

#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>

// Where a Wayland compositor's layer shell puts one of the app's panels,
// worked out from the panel's frame (the desktop's global coordinates, as on
// X11) and the outputs' frames, in the order the compositor's outputs are
// listed.
struct LayerSurfacePlacement {
    // The layers of the shell, bottom-most first, with the protocol's values
    // (the protocol calls the highest one "overlay", a word the app keeps for
    // a panel's overlay, PanelOverlay).
    enum class Layer { background = 0, bottom = 1, top = 2, highest = 3 };

    // The output that holds the top centre of the frame; none when no output
    // does (the compositor then chooses one).
    std::optional<qsizetype> output;
    // Above ordinary windows and below a full-screen one, which so hides the
    // panel while it covers the output, as the notch must be hidden then.
    Layer layer = Layer::top;
    // Anchored to the top edge of the output alone, so the compositor centres
    // it there, at the frame's size.
    QSize size;

    bool operator==(const LayerSurfacePlacement &) const = default;

    static LayerSurfacePlacement forPanel(const QRect &frame, const QList<QRect> &outputs);

    // The part of a panel's surface that takes pointer events, from the
    // silhouette it draws (its own coordinates): the silhouette, and above it
    // the strip up to the surface's top edge, the output's top edge, as wide
    // as the silhouette. A pointer pushed against the top of the screen
    // reaches a floating pill that way, as it reaches the notch.
    static QRegion inputRegion(const QRegion &silhouette);
};
