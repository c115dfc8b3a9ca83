#include "Notch/EventProgressCompactContent.h"

#include "Calendar/CalendarModel.h"
#include "Notch/EventProgressRing.h"
#include "Notch/EventTimeBadge.h"
#include "Shared/Typography.h"

QColor EventProgressCompactContent::defaultEventColor()
{
    return QColor::fromRgbF(0.3f, 0.85f, 0.5f);
}

QColor EventProgressCompactContent::eventColor(const DayEvent &event, bool useCalendarColor)
{
    return useCalendarColor ? event.color : defaultEventColor();
}

EventProgressCompactContent::EventProgressCompactContent(CalendarModel &calendar, Preferences &preferences, Scheduler &scheduler,
                                                         QGraphicsItem *parent)
    : CalendarCompactContent(calendar, &CalendarModel::ongoingEvent, preferences, parent)
    , m_scheduler(scheduler)
{
    readingChanged();
}

EventProgressCompactContent::~EventProgressCompactContent() = default;

QRectF EventProgressCompactContent::titleRect() const
{
    return titleLine(horizontalPadding, size());
}

void EventProgressCompactContent::readingChanged()
{
    const Reading shown = reading();
    if (!shown.event) {
        delete m_badge;
        m_badge = nullptr;
        update();
        return;
    }
    const QColor color = eventColor(*shown.event, shown.useCalendarColor);
    if (!m_badge) {
        m_badge = new EventTimeBadge(m_scheduler, *shown.event, color, this);
        connect(m_badge, &EventTimeBadge::naturalSizeChanged, this, &EventProgressCompactContent::placeBadge);
    } else {
        m_badge->setEvent(*shown.event);
        m_badge->setColor(color);
    }
    placeBadge();
    update();
}

void EventProgressCompactContent::sizeChanged()
{
    placeBadge();
}

void EventProgressCompactContent::placeBadge()
{
    if (!m_badge)
        return;
    // Trailing edge of the right wing's 90 points, vertically centred.
    const QSizeF badge = m_badge->naturalSize();
    m_badge->setPos(size().width() - horizontalPadding - badge.width(), (size().height() - badge.height()) / 2);
}

void EventProgressCompactContent::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (const std::optional<DayEvent> shown = event())
        Typography::drawLine(*painter, titleRect(), shown->title, titleFont(), Qt::white);
}
