#pragma once

#include "Platform/EventStore.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// One calendar's iCalendar data, read with libical: its title and colour,
// and its events over a range. The files' contents are handed in; it reads
// no file itself.
//
// Repeating events (RRULE, RDATE, EXDATE) are expanded over the asked range
// only; an item with a RECURRENCE-ID replaces its occurrence; cancelled items
// are left out. Expanding has a budget: a calendar whose occurrences in the
// range exceed `maximumOccurrences`, or whose expansion takes more processor
// time than `expansionTimeLimit`, gives no events at all.
//
// Used on one thread at a time; `cancelled` may be set from any thread and
// stops parsing at the next line and expanding at the next occurrence.
class ICalendarReader {
public:
    static constexpr int maximumOccurrences = 10000;
    static constexpr std::chrono::milliseconds expansionTimeLimit{1000};

    explicit ICalendarReader(const std::atomic<bool> &cancelled);
    ~ICalendarReader();
    ICalendarReader(const ICalendarReader &) = delete;
    ICalendarReader &operator=(const ICalendarReader &) = delete;

    // Parses one file of the calendar (a vdir folder has one per item).
    // `name` stands in for the identifier of its items that have none
    // ("name#2" for the third).
    void addFile(const QByteArray &contents, const QString &name);

    // From the first file's VCALENDAR properties (X-WR-CALNAME, else NAME;
    // X-APPLE-CALENDAR-COLOR, else COLOR): empty, and none, without them.
    QString title() const;
    std::optional<QColor> color() const;

    // The events that overlap [start, end), of `calendar` (its identifier
    // and colour), by start; none when the calendar exceeds its budget or
    // the reading is cancelled.
    std::optional<QList<EventStore::Event>> events(const EventStore::Calendar &calendar, const QDateTime &start, const QDateTime &end) const;

    // "#RRGGBB", or "#RRGGBBAA" as some calendar programs write it (the
    // alpha is dropped); none for anything else.
    static std::optional<QColor> colorOf(const QString &text);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
