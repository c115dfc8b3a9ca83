// Calendar files (iCalendar): read, described and their events expanded over
// a week.
#include "FuzzSupport.h"
#include "Platform/Linux/ICalendarReader.h"

#include <QDateTime>
#include <QTimeZone>

#include <atomic>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::atomic<bool> cancelled{false};
    ICalendarReader reader(cancelled);
    reader.addFile(Fuzz::bytes(data, size), QStringLiteral("fuzzed.ics"));
    EventStore::Calendar calendar;
    calendar.identifier = QStringLiteral("fuzzed.ics");
    calendar.title = reader.title();
    calendar.color = reader.color();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1796000000, QTimeZone::utc());
    reader.events(calendar, start, start.addDays(7));
    return 0;
}
