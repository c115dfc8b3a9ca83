#pragma once

#include "Calendar/DayEvent.h"
#include "Notch/EventProgressRing.h"
#include "Support/Scheduler.h"

#include <QGraphicsObject>

class TimelineText;

// The progress ring followed by the time left until the event ends, which
// it reads every 30 seconds while shown. It keeps its natural size.
class EventTimeBadge : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double ringSize = 13;
    static constexpr double spacing = 5;
    static constexpr double textSize = 11.5;
    static constexpr double refreshInterval = 30;

    EventTimeBadge(Scheduler &scheduler, const DayEvent &event, const QColor &color, QGraphicsItem *parent = nullptr);
    ~EventTimeBadge() override;

    void setEvent(const DayEvent &event);
    void setColor(const QColor &color);

    EventProgressRing *ring() const { return m_ring; }
    TimelineText *timeText() const { return m_text; }
    QSizeF naturalSize() const;

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

Q_SIGNALS:
    // The time text changed its width.
    void naturalSizeChanged();

private:
    void relayout();

    DayEvent m_event;
    EventProgressRing *m_ring;
    TimelineText *m_text;
    QSizeF m_laidOut;
};
