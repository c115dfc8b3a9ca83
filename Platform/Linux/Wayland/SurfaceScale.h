#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// How many device pixels a surface's buffer has for each point of the
// surface, as a compositor may set it: a whole buffer scale (wl_surface's,
// 1, 2, 3), or a fraction in 120ths (wp_fractional_scale_v1's: 1.25, 1.5,
// 1.75), which a buffer shows at through a viewport (wp_viewporter). Kept as
// the reduced fraction `pixels` / `points`: `points` whole points of a
// surface are exactly `pixels` whole device pixels, so a surface that starts
// and ends on such a step lines up pixel for pixel with its parent's buffer
// drawn at the same scale.
class SurfaceScale {
public:
    // The scale of a device pixel ratio (the toolkit's for a window), to the
    // nearest 120th; none below 1.
    static std::optional<SurfaceScale> of(double devicePixelRatio);

    int pixels() const { return m_pixels; }
    int points() const { return m_points; }
    // A whole buffer scale (points() is 1), which needs no viewport.
    bool isWhole() const { return m_points == 1; }

    // `area` (device pixels) grown to the steps around it: the smallest area
    // that holds it and starts and ends on whole points that are whole
    // pixels. Where the scale is 1, `area` itself.
    QRect covering(const QRect &area) const;
    // Device pixels of an area on such steps, in points.
    QPoint toPoints(const QPoint &pixels) const;
    QSize toPoints(const QSize &pixels) const;

    bool operator==(const SurfaceScale &) const = default;

private:
    SurfaceScale(int pixels, int points);

    int m_pixels = 1;
    int m_points = 1;
};
