#pragma once

#include "Notch/CalendarCompactContent.h"

class EventTimeBadge;
class Scheduler;

// The ongoing event inside the compact notch: its title in the left wing,
// its progress ring and time left in the right wing. Empty while the
// calendar has no ongoing event.
class EventProgressCompactContent : public CalendarCompactContent {
    Q_OBJECT
public:
    // The colour of event progress while calendar colours are off.
    static QColor defaultEventColor();
    // The colour an event's progress is drawn in.
    static QColor eventColor(const DayEvent &event, bool useCalendarColor);

    EventProgressCompactContent(CalendarModel &calendar, Preferences &preferences, Scheduler &scheduler, QGraphicsItem *parent = nullptr);
    ~EventProgressCompactContent() override;

    std::optional<DayEvent> event() const { return reading().event; }
    QRectF titleRect() const;
    // The badge while there is an ongoing event.
    EventTimeBadge *badge() const { return m_badge; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void readingChanged() override;
    void sizeChanged() override;
    void placeBadge();

    Scheduler &m_scheduler;
    EventTimeBadge *m_badge = nullptr;
};
