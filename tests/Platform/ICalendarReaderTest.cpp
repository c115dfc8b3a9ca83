#include "Platform/Linux/ICalendarReader.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

#include <QTimeZone>

namespace {

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

QDateTime dayStart(int month, int day)
{
    return QDate(2026, month, day).startOfDay();
}

QByteArray calendarOf(const QByteArray &lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quib tests//PT\r\n" + lines + "END:VCALENDAR\r\n";
}

// What a test checks of an event.
struct Expected {
    QString itemIdentifier;
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    bool operator==(const Expected &) const = default;
};

void PrintTo(const Expected &event, std::ostream *out)
{
    *out << qPrintable(event.itemIdentifier) << " \"" << qPrintable(event.title) << "\" " << qPrintable(event.start.toString(Qt::ISODate)) << " – "
         << qPrintable(event.end.toString(Qt::ISODate)) << (event.isAllDay ? " all day" : "");
}

std::optional<std::vector<Expected>> eventsOf(const QByteArray &contents, const QDateTime &start, const QDateTime &end)
{
    const std::atomic<bool> cancelled{false};
    ICalendarReader reader(cancelled);
    reader.addFile(contents, QStringLiteral("file.ics"));
    const auto events = reader.events(EventStore::Calendar{QStringLiteral("file.ics"), {}, {}, {}}, start, end);
    if (!events)
        return std::nullopt;
    std::vector<Expected> found;
    for (const EventStore::Event &event : *events)
        found.push_back({event.itemIdentifier, event.title.value_or(QString()), event.start, event.end, event.isAllDay});
    return found;
}

// The range of every row: the week of 2 March 2026, in UTC.
const QDateTime weekStart = utc(3, 2, 0);
const QDateTime weekEnd = utc(3, 9, 0);

TEST(ICalendarReaderTest, EventsOfAWeek)
{
    const struct {
        const char *name;
        QByteArray events;
        std::optional<std::vector<Expected>> expected;
    } cases[] = {
        {"an event inside the range",
         "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Reunião\r\nDTSTART:20260303T100000Z\r\nDTEND:20260303T110000Z\r\nEND:VEVENT\r\n",
         {{{"a", "Reunião", utc(3, 3, 10), utc(3, 3, 11)}}}},
        {"an end before the start ends at the start", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260303T100000Z\r\nDTEND:20260303T090000Z\r\nEND:VEVENT\r\n",
         {{{"a", "", utc(3, 3, 10), utc(3, 3, 10)}}}},
        {"a duration instead of an end", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260303T100000Z\r\nDURATION:PT90M\r\nEND:VEVENT\r\n",
         {{{"a", "", utc(3, 3, 10), utc(3, 3, 11, 30)}}}},
        {"a timed event with neither end nor duration lasts no time", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260303T100000Z\r\nEND:VEVENT\r\n",
         {{{"a", "", utc(3, 3, 10), utc(3, 3, 10)}}}},
        {"an all-day event with neither end nor duration lasts its day", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260303\r\nEND:VEVENT\r\n",
         {{{"a", "", dayStart(3, 3), dayStart(3, 4), true}}}},
        {"an all-day event that began before the range",
         "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260301\r\nDTEND;VALUE=DATE:20260304\r\nEND:VEVENT\r\n",
         {{{"a", "", dayStart(3, 1), dayStart(3, 4), true}}}},
        {"an event that ends where the range starts is left out",
         "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T230000Z\r\nDTEND:20260302T000000Z\r\nEND:VEVENT\r\n", {{}}},
        {"an instant at the start of the range is in", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260302T000000Z\r\nEND:VEVENT\r\n",
         {{{"a", "", weekStart, weekStart}}}},
        {"an instant at the end of the range is out", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260309T000000Z\r\nEND:VEVENT\r\n", {{}}},
        {"an event without a start is left out", "BEGIN:VEVENT\r\nUID:a\r\nDTEND:20260303T100000Z\r\nEND:VEVENT\r\n", {{}}},
        {"a start on a day no month has is left out", "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260230T100000Z\r\nEND:VEVENT\r\n", {{}}},
        {"items without an identifier are named after the file and their place",
         "BEGIN:VEVENT\r\nDTSTART:20260303T100000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:20260304T100000Z\r\nEND:VEVENT\r\n",
         {{{"file.ics#0", "", utc(3, 3, 10), utc(3, 3, 10)}, {"file.ics#1", "", utc(3, 4, 10), utc(3, 4, 10)}}}},
        {"a cancelled event is left out", "BEGIN:VEVENT\r\nUID:a\r\nSTATUS:CANCELLED\r\nDTSTART:20260303T100000Z\r\nEND:VEVENT\r\n", {{}}},
        {"a rule of every third day that began years ago keeps its days",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20200101T080000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;INTERVAL=3\r\nEND:VEVENT\r\n",
         {{{"r", "", utc(3, 3, 8), utc(3, 3, 9)}, {"r", "", utc(3, 6, 8), utc(3, 6, 9)}}}},
        {"an occurrence that began before the range and reaches into it",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20250101T230000Z\r\nDURATION:PT2H\r\nRRULE:FREQ=WEEKLY;BYDAY=SU\r\nEND:VEVENT\r\n",
         {{{"r", "", utc(3, 1, 23), utc(3, 2, 1)}, {"r", "", utc(3, 8, 23), utc(3, 9, 1)}}}},
        {"a rule that ended before the range",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260101T080000Z\r\nRRULE:FREQ=DAILY;UNTIL=20260301T080000Z\r\nEND:VEVENT\r\n", {{}}},
        {"excluded and added dates",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260302T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20260303T090000Z\r\nRDATE:20260308T150000Z\r\n"
         "END:VEVENT\r\n",
         {{{"r", "", utc(3, 2, 9), utc(3, 2, 9)}, {"r", "", utc(3, 4, 9), utc(3, 4, 9)}, {"r", "", utc(3, 8, 15), utc(3, 8, 15)}}}},
        {"an occurrence moved by an item of its own",
         "BEGIN:VEVENT\r\nUID:r\r\nSUMMARY:Aula\r\nDTSTART:20260302T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:r\r\nSUMMARY:Aula adiada\r\nRECURRENCE-ID:20260303T090000Z\r\nDTSTART:20260303T140000Z\r\nEND:VEVENT\r\n",
         {{{"r", "Aula", utc(3, 2, 9), utc(3, 2, 9)}, {"r", "Aula adiada", utc(3, 3, 14), utc(3, 3, 14)}, {"r", "Aula", utc(3, 4, 9), utc(3, 4, 9)}}}},
        {"an occurrence cancelled by an item of its own",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260302T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:r\r\nSTATUS:CANCELLED\r\nRECURRENCE-ID:20260303T090000Z\r\nDTSTART:20260303T090000Z\r\nEND:VEVENT\r\n",
         {{{"r", "", utc(3, 2, 9), utc(3, 2, 9)}, {"r", "", utc(3, 4, 9), utc(3, 4, 9)}}}},
        {"a rule with more occurrences than the budget gives no events",
         "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260302T000000Z\r\nRRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n", std::nullopt},
        {"a rule within the budget", "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260302T000000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=2;COUNT=2\r\nEND:VEVENT\r\n",
         {{{"r", "", weekStart, weekStart}, {"r", "", utc(3, 2, 0, 2), utc(3, 2, 0, 2)}}}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(eventsOf(calendarOf(row.events), weekStart, weekEnd), row.expected) << row.name;
}

TEST(ICalendarReaderTest, NothingReadFromWhatIsNoCalendar)
{
    for (const QByteArray &contents : {QByteArray(), QByteArray("not a calendar"), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2026"),
                                       QByteArray("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260303T100000Z\r\nEND:VEVENT\r\n")})
        EXPECT_EQ(eventsOf(contents, weekStart, weekEnd), std::vector<Expected>()) << contents.constData();
}

TEST(ICalendarReaderTest, TitleAndColour)
{
    const struct {
        const char *name;
        QByteArray contents;
        QString title;
        std::optional<QColor> color;
    } cases[] = {
        {"none", calendarOf(""), "", std::nullopt},
        {"the calendar name of the desktop's calendars", calendarOf("X-WR-CALNAME:Trabalho\r\nNAME:Outro\r\n"), "Trabalho", std::nullopt},
        {"the standard name", calendarOf("NAME:Pessoal\r\n"), "Pessoal", std::nullopt},
        {"a colour with alpha at the end", calendarOf("X-APPLE-CALENDAR-COLOR:#336699CC\r\nCOLOR:#FF0000\r\n"), "", QColor(0x33, 0x66, 0x99)},
        {"the standard colour", calendarOf("COLOR:#00ff00\r\n"), "", QColor(0, 255, 0)},
        {"a colour that is none", calendarOf("COLOR:#12\r\n"), "", std::nullopt},
        {"the first calendar with each in a file of several", calendarOf("COLOR:nada\r\n") + calendarOf("NAME:Segundo\r\nCOLOR:#0000FF\r\n"), "Segundo",
         QColor(0, 0, 255)},
        {"no calendar", "not a calendar", "", std::nullopt},
    };
    for (const auto &row : cases) {
        const std::atomic<bool> cancelled{false};
        ICalendarReader reader(cancelled);
        reader.addFile(row.contents, QStringLiteral("file.ics"));
        EXPECT_EQ(reader.title(), row.title) << row.name;
        EXPECT_EQ(reader.color(), row.color) << row.name;
    }
}

TEST(ICalendarReaderTest, AReadingCancelledGivesNothing)
{
    std::atomic<bool> cancelled{false};
    ICalendarReader reader(cancelled);
    reader.addFile(calendarOf("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260303T100000Z\r\nEND:VEVENT\r\n"), QStringLiteral("file.ics"));
    cancelled = true;
    EXPECT_EQ(reader.events({}, weekStart, weekEnd), std::nullopt);
}

} // namespace
