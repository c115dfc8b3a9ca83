#pragma once

#include <QRect>
#include <QString>

// The notch's silhouette as the app last gave it to the compositor, read
// from the app's log of its Wayland requests and events (WAYLAND_DEBUG):
// the input region of the panel's layer surface (namespace "quib") on the
// output named `output`, which follows the silhouette, in the output's
// coordinates (the surface anchored at the output's top centre, `outputWidth`
// wide, with the size the app set). Empty when the app gave none, or an
// empty one (clicks pass through the whole panel). For a compositor of which
// no picture can be taken.
QRect panelInputBounds(const QString &log, const QString &output, int outputWidth);
