#pragma once

#include "Calendar/DayEvent.h"

#include <QGraphicsObject>
#include <QProperty>
#include <QPropertyNotifier>

#include <optional>

class CalendarModel;
class Preferences;

// A strip of the compact notch that shows one of the calendar's events: the
// event, read together with whether calendar colours are on, and its title
// on one line in the left wing. Empty while the calendar has no such event.
class CalendarCompactContent : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 12;
    static constexpr double sideWidth = 90;
    static constexpr double titleSize = 11.5;

    static QFont titleFont();
    // The title's line in the left wing of a strip of `size`, from `left`
    // to the wing's end, vertically centred.
    static QRectF titleLine(double left, const QSizeF &size);

    ~CalendarCompactContent() override;

    // The rectangle the content fills, from (0, 0): the compact state's size.
    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }

    QRectF boundingRect() const override;

protected:
    struct Reading {
        std::optional<DayEvent> event;
        bool useCalendarColor;

        bool operator==(const Reading &) const = default;
    };
    // Which of the calendar's events the strip shows.
    using EventSource = std::optional<DayEvent> (CalendarModel::*)() const;

    CalendarCompactContent(CalendarModel &calendar, EventSource source, Preferences &preferences, QGraphicsItem *parent);

    Reading reading() const { return m_reading.value(); }
    // Called after the reading changed; each strip lays itself out once at
    // the end of its own constructor.
    virtual void readingChanged() = 0;
    // Called after setSize changed the size.
    virtual void sizeChanged() = 0;

private:
    QSizeF m_size;
    QProperty<Reading> m_reading;
    QPropertyNotifier m_readingNotifier;
};
