#pragma once

#include <QSize>
#include <QString>

// How the app draws its panels, read from its log of its Wayland requests
// and events (WAYLAND_DEBUG): whether the toolkit takes the compositor's
// fractional scales (it binds wp_fractional_scale_manager_v1: Qt 6.5 on,
// where the compositor offers them), and the size of the panel made last
// (its layer surface's size in points) with the buffer it attached to that
// panel's surface last, in pixels. A panel drawn at its output's scale has a
// buffer of its size in points times that scale; the compositor scales any
// other.
namespace PanelBuffers {

struct Panel {
    QSize points;
    QSize pixels;
};

bool toolkitTakesFractionalScales(const QString &log);
Panel lastPanel(const QString &log);
// Whether the panel made last is drawn at `scale`: a fractional one where
// the toolkit takes them, else the whole scale above it, which the toolkit
// then draws at.
bool isDrawnAt(const QString &log, double scale);

} // namespace PanelBuffers
