#include "Notch/EventTimeBadge.h"

#include "Notch/TimelineText.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

EventTimeBadge::EventTimeBadge(Scheduler &scheduler, const DayEvent &event, const QColor &color, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_event(event)
    , m_ring(new EventProgressRing(scheduler, event, ringSize, color, this))
    , m_text(new TimelineText(
          scheduler, refreshInterval, [this](const QDateTime &now) { return EventProgressRing::timeLeft(m_event.end, now); }, this))
{
    setFlag(ItemHasNoContents);
    m_text->setStyle(Typography::withMonospacedDigits(Typography::systemFont(textSize, QFont::DemiBold)), color);
    connect(m_text, &TimelineText::textChanged, this, &EventTimeBadge::relayout);
    relayout();
}

EventTimeBadge::~EventTimeBadge() = default;

void EventTimeBadge::setEvent(const DayEvent &event)
{
    if (event == m_event)
        return;
    m_event = event;
    m_ring->setEvent(event);
    m_text->refresh();
}

void EventTimeBadge::setColor(const QColor &color)
{
    m_ring->setColor(color);
    m_text->setStyle(m_text->font(), color);
}

QSizeF EventTimeBadge::naturalSize() const
{
    const double lineHeight = QFontMetricsF(m_text->font()).height();
    return QSizeF(ringSize + spacing + std::ceil(m_text->naturalWidth()), std::max(ringSize, lineHeight));
}

void EventTimeBadge::relayout()
{
    const QSizeF size = naturalSize();
    const bool changed = size != m_laidOut;
    if (changed) {
        prepareGeometryChange();
        m_laidOut = size;
    }
    m_ring->setPos(0, (size.height() - ringSize) / 2);
    m_text->setPos(ringSize + spacing, 0);
    m_text->setSize(QSizeF(size.width() - ringSize - spacing, size.height()));
    if (changed)
        Q_EMIT naturalSizeChanged();
}

QRectF EventTimeBadge::boundingRect() const
{
    return QRectF(QPointF(), m_laidOut);
}
