#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// Symbol images by their symbol names ("mic.slash.fill", "timer", ...). Each
// known name maps to one SVG of the vendored icon set in share/quib/symbols
// (see LICENSE there); images are drawn in one colour, like a template image,
// or, for the few symbols that have colours of their own, in those.
namespace Symbols {

// The SVG file for a symbol name, or none for a name the table lacks.
std::optional<QString> filePath(const QString &name);

// The symbol drawn in `color`, fitted into a square of `pixelSize` pixels
// (keeping its aspect ratio); for a name the table lacks, a generic symbol
// (a question mark in a square). A null image for no size or no name. Each
// image is drawn from its file once and kept (the least used go first
// beyond a few megabytes), so a paint reads no file.
QImage image(const QString &name, int pixelSize, const QColor &color);

// Draws the symbol in `color` fitted into `box` (logical coordinates), sharp
// at the painter's device pixel ratio; the generic symbol for an unknown
// name, nothing for an empty one.
void draw(QPainter &painter, const QRectF &box, const QString &name, const QColor &color);

// The symbol in its own colours (the weather symbols: a yellow sun, blue
// rain), its other parts in `foreground`; a symbol without colours of its own
// is drawn in `foreground` alone, as image() does. The foreground's opacity
// is not used.
QImage multicolorImage(const QString &name, int pixelSize, const QColor &foreground);
void drawMulticolor(QPainter &painter, const QRectF &box, const QString &name, const QColor &foreground);

} // namespace Symbols
