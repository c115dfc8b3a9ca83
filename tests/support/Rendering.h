#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

class QGraphicsScene;

// Offscreen rendering for ui tests: scenes drawn onto black (the notch's
// silhouette) or onto a clear background and the places where something was drawn.
namespace Rendering {

// The scene's `area` on black, `devicePixelRatio` pixels per unit.
QImage renderOnBlack(QGraphicsScene &scene, const QRectF &area, qreal devicePixelRatio = 1);
// The same on a clear background, as a translucent window shows it.
QImage renderOnTransparent(QGraphicsScene &scene, const QRectF &area, qreal devicePixelRatio = 1);

// The grey of `tint` laid over an opaque `background` grey.
int greyOf(const QColor &tint, int background);

// The smallest rectangle holding every pixel of `image` inside `within`
// that is not black; an empty rectangle when there is none.
QRect inkBounds(const QImage &image, const QRect &within);

// How many pixels of `image` inside `within` have `color`, each channel within
// `tolerance`.
int pixelsOfColor(const QImage &image, const QRect &within, const QColor &color, int tolerance);

// The columns of `within` where `before` and `after` differ (where a changed
// text changed), the full height of `within`; empty when they do not differ.
QRect changedColumns(const QImage &before, const QImage &after, const QRect &within);

// Whether a text that changed from `before` to `after` rolls its changed
// characters in `during`: in the changed columns the ink runs above and
// below where it is before and after (the old character leaving one way, the
// new one coming from the other) rather than fading in place.
::testing::AssertionResult changedCharactersRoll(const QImage &before, const QImage &during, const QImage &after, const QRect &within);

} // namespace Rendering
