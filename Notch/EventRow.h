#pragma once

#include "Calendar/DayEvent.h"

#include <QColor>
#include <QGraphicsObject>

class CalendarModel;
class EventProgressRing;
class JoinButton;
class Scheduler;
class SmallIconButton;

// One event of the calendar column: a colour bar (or a progress ring while
// the event runs), title and time line, the join button for a meeting link
// and, on the event counting down, a button that stops the countdown.
class EventRow : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double spacing = 7;
    static constexpr double barWidth = 3;
    static constexpr double barHeight = 26;
    static constexpr double barRadius = 1.5;
    static constexpr double ringSize = 15;
    static constexpr double trailingMinimumSpacing = 4;

    struct Data {
        DayEvent event;
        QString timeText;
        QColor color;
        bool isSoon = false;
        bool isCountingDown = false;
        bool isInProgress = false;

        bool operator==(const Data &) const = default;
    };
    enum class Marker { bar, ring };

    EventRow(CalendarModel &calendar, Scheduler &scheduler, const Data &data, double width, QGraphicsItem *parent = nullptr);

    // The green a ring takes when calendar colours are off.
    static QColor ringColor(const QColor &rowColor);

    const Data &data() const { return m_data; }
    Marker marker() const { return m_data.isInProgress ? Marker::ring : Marker::bar; }
    QRectF markerRect() const { return m_marker; }
    QRectF titleRect() const { return m_title; }
    QRectF timeRect() const { return m_time; }
    JoinButton *joinButton() const { return m_join; }
    SmallIconButton *dismissButton() const { return m_dismiss; }
    EventProgressRing *ring() const { return m_ring; }
    double height() const { return m_height; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    Data m_data;
    double m_width;
    double m_height = 0;
    QRectF m_marker;
    QRectF m_title;
    QRectF m_time;
    JoinButton *m_join = nullptr;
    SmallIconButton *m_dismiss = nullptr;
    EventProgressRing *m_ring = nullptr;
};
