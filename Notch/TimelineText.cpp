#include "Notch/TimelineText.h"

#include "Shared/Typography.h"

TimelineText::TimelineText(Scheduler &scheduler, double interval, std::function<QString(const QDateTime &)> text, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_scheduler(scheduler)
    , m_interval(interval)
    , m_textAt(std::move(text))
    , m_ticks(scheduler)
    , m_line(scheduler, transitionDuration, RollingText::Direction::up, [this] { update(); })
{
    m_line.setText(m_textAt(m_scheduler.now()), RollingLine::Change::immediate);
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
    read(RollingLine::Change::immediate);
}

double TimelineText::naturalWidth() const
{
    return Typography::width(m_line.text(), m_font);
}

void TimelineText::read(RollingLine::Change change)
{
    if (m_line.setText(m_textAt(m_scheduler.now()), change))
        Q_EMIT textChanged();
}

void TimelineText::updateTicking()
{
    // Shown again: the text is read at once, and the period starts anew.
    const bool shown = scene() && isVisible();
    if (shown && !m_ticks.isActive()) {
        read(RollingLine::Change::immediate);
        m_ticks.start(m_interval, [this] { read(RollingLine::Change::animated); });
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
    m_line.draw(*painter, boundingRect(), m_font, m_color, m_alignment);
}
