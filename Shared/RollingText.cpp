#include "Shared/RollingText.h"

#include "Shared/Typography.h"
#include "Support/Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace RollingText {

namespace {

// One character of a line as drawn: its text, left edge and width.
struct Glyph {
    QString text;
    double x;
    double width;
};

// The characters of `line` placed in `rect` as a drawn line with
// `alignment` places them.
QList<Glyph> glyphsOf(const Typography::Line &line, const QRectF &rect, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(line.font);
    const double total = metrics.horizontalAdvance(line.text);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - total;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - total / 2;
    QList<Glyph> glyphs;
    for (const QString &character : Text::graphemes(line.text)) {
        const double width = metrics.horizontalAdvance(character);
        glyphs.append({character, x, width});
        x += width;
    }
    return glyphs;
}

void drawGlyph(QPainter &painter, const Glyph &glyph, const QRectF &rect, double x, double rise, double opacity)
{
    if (opacity <= 0)
        return;
    painter.setOpacity(opacity);
    painter.drawText(QRectF(x, rect.top() - rise, glyph.width + 1, rect.height()), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     glyph.text);
}

} // namespace

void draw(QPainter &painter, const QRectF &rect, const QString &from, const QString &to, const QFont &font, const QColor &color,
          Qt::Alignment alignment, double progress, Direction direction)
{
    const Typography::Line fromLine = Typography::fitLine(from, font, rect.width());
    const Typography::Line toLine = Typography::fitLine(to, font, rect.width());
    // Rising is upwards on screen; counting down rolls the other way.
    const double roll = (direction == Direction::up ? 1 : -1) * distance * QFontMetricsF(toLine.font).height();
    const double opacity = painter.opacity();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (fromLine.text != from || toLine.text != to || fromLine.font != toLine.font) {
        const auto rollLine = [&](const QString &text, double rise, double lineOpacity) {
            painter.save();
            painter.setOpacity(opacity * lineOpacity);
            painter.translate(0, -rise);
            Typography::drawLine(painter, rect, text, font, color, alignment);
            painter.restore();
        };
        rollLine(from, roll * progress, 1 - progress);
        rollLine(to, -roll * (1 - progress), progress);
        painter.restore();
        return;
    }
    painter.setPen(color);
    painter.setFont(toLine.font);
    const QList<Glyph> old = glyphsOf(fromLine, rect, alignment);
    const QList<Glyph> now = glyphsOf(toLine, rect, alignment);
    // Characters pair from the end, where the units of a number are.
    for (qsizetype fromEnd = 1; fromEnd <= std::max(old.size(), now.size()); ++fromEnd) {
        const Glyph *leaving = fromEnd <= old.size() ? &old[old.size() - fromEnd] : nullptr;
        const Glyph *coming = fromEnd <= now.size() ? &now[now.size() - fromEnd] : nullptr;
        if (leaving && coming && leaving->text == coming->text) {
            drawGlyph(painter, *coming, rect, leaving->x + (coming->x - leaving->x) * progress, 0, opacity);
            continue;
        }
        if (leaving)
            drawGlyph(painter, *leaving, rect, leaving->x, roll * progress, opacity * (1 - progress));
        if (coming)
            drawGlyph(painter, *coming, rect, coming->x, -roll * (1 - progress), opacity * progress);
    }
    painter.restore();
}

} // namespace RollingText
