#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// How a number drawn as text changes: the changed characters roll (the old
// one out, the new one in, each fading) while the others stay, moving only
// where the text's width changed. A line cut to its width, or fitted
// tighter, rolls as a whole.
namespace RollingText {

enum class Direction {
    // As a counter counting up: the old character rises out, the new one
    // comes in from below.
    up,
    // Counting down: the old one sinks out, the new one comes in from above.
    down,
};

// How far a changed character rolls, in line heights.
constexpr double distance = 0.8;

// One frame of the change from `from` to `to` at `progress` (0 to 1), each
// fitted to `rect` and drawn on one line with `alignment`.
void draw(QPainter &painter, const QRectF &rect, const QString &from, const QString &to, const QFont &font, const QColor &color,
          Qt::Alignment alignment, double progress, Direction direction = Direction::up);

} // namespace RollingText
