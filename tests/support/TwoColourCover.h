#pragma once

#include <QByteArray>
#include <QColor>

// A cover as some players save two-colour art: a PNG of one bit per pixel
// with a palette of two colours, `left` on its left half and `right` on its
// right half, `side` pixels square.
namespace TwoColourCover {

inline const QColor left = QColor(200, 30, 30);
inline const QColor right = QColor(30, 30, 200);

QByteArray png(int side);

} // namespace TwoColourCover
