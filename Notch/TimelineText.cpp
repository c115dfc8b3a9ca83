#include "Notch/TimelineText.h"

#include "Shared/Typography.h"
#include "Support/Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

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

TimelineText::TimelineText(Scheduler &scheduler, double interval, std::function<QString(const QDateTime &)> text, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_scheduler(scheduler)
    , m_interval(interval)
    , m_textAt(std::move(text))
    , m_ticks(scheduler)
    , m_transition(scheduler, transitionDuration, [this] { update(); })
{
    m_text = m_textAt(m_scheduler.now());
}

TimelineText::~TimelineText() = default;

void TimelineText::setStyle(const QFont &font, const QColor &color)
{
    m_font = font;
    m_color = color;
    update();
}

void TimelineText::setAlignment(Qt::Alignment horizontal)
{
    m_alignment = horizontal;
    update();
}

void TimelineText::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

void TimelineText::refresh()
{
    read(Change::immediate);
}

double TimelineText::naturalWidth() const
{
    return Typography::width(m_text, m_font);
}

void TimelineText::read(Change change)
{
    const QString text = m_textAt(m_scheduler.now());
    if (text == m_text)
        return;
    m_previousText = m_text;
    m_text = text;
    if (change == Change::animated)
        m_transition.start();
    else
        m_transition.stop();
    update();
    Q_EMIT textChanged();
}

void TimelineText::updateTicking()
{
    // Shown again: the text is read at once, and the period starts anew.
    const bool shown = scene() && isVisible();
    if (shown && !m_ticks.isActive()) {
        read(Change::immediate);
        m_ticks.start(m_interval, [this] { read(Change::animated); });
    } else if (!shown) {
        m_ticks.stop();
    }
}

QVariant TimelineText::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged)
        updateTicking();
    return QGraphicsObject::itemChange(change, value);
}

QRectF TimelineText::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

void TimelineText::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF rect = boundingRect();
    if (!m_transition.isRunning()) {
        Typography::drawLine(*painter, rect, m_text, m_font, m_color, m_alignment);
        return;
    }
    const double progress = m_transition.progress();
    const Typography::Line from = Typography::fitLine(m_previousText, m_font, rect.width());
    const Typography::Line to = Typography::fitLine(m_text, m_font, rect.width());
    const double distance = rollDistance * QFontMetricsF(to.font).height();
    const double opacity = painter->opacity();
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    if (from.text != m_previousText || to.text != m_text || from.font != to.font) {
        // A line cut to the width, or fitted tighter, rolls as a whole.
        const auto rollLine = [&](const QString &text, double rise, double lineOpacity) {
            painter->save();
            painter->setOpacity(opacity * lineOpacity);
            painter->translate(0, -rise);
            Typography::drawLine(*painter, rect, text, m_font, m_color, m_alignment);
            painter->restore();
        };
        rollLine(m_previousText, distance * progress, 1 - progress);
        rollLine(m_text, -distance * (1 - progress), progress);
        painter->restore();
        return;
    }
    painter->setPen(m_color);
    painter->setFont(to.font);
    const QList<Glyph> old = glyphsOf(from, rect, m_alignment);
    const QList<Glyph> now = glyphsOf(to, rect, m_alignment);
    // Characters pair from the end, where the units of a number are.
    for (qsizetype fromEnd = 1; fromEnd <= std::max(old.size(), now.size()); ++fromEnd) {
        const Glyph *leaving = fromEnd <= old.size() ? &old[old.size() - fromEnd] : nullptr;
        const Glyph *coming = fromEnd <= now.size() ? &now[now.size() - fromEnd] : nullptr;
        if (leaving && coming && leaving->text == coming->text) {
            drawGlyph(*painter, *coming, rect, leaving->x + (coming->x - leaving->x) * progress, 0, opacity);
            continue;
        }
        if (leaving)
            drawGlyph(*painter, *leaving, rect, leaving->x, distance * progress, opacity * (1 - progress));
        if (coming)
            drawGlyph(*painter, *coming, rect, coming->x, -distance * (1 - progress), opacity * progress);
    }
    painter->restore();
}
