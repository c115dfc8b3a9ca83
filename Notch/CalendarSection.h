#pragma once

#include "Calendar/DayEvent.h"
#include "Preferences/NotchOptions.h"

#include <QColor>
#include <QDateTime>
#include <QGraphicsObject>
#include <QProperty>
#include <QPropertyNotifier>

#include <optional>

class CalendarModel;
class ClaudeUsage;
class ClaudeUsageEmpty;
class ClaudeUsageSection;
class EventRow;
class Preferences;
class Scheduler;
class WeatherModel;

// The calendar column of the open panel: the date, then the next two events
// of the day (or an empty-day block with the weather), and, by the
// `sideColumn` setting, the usage-limit card below or in place of the
// events. It only reads models; its buttons call the calendar model. It has
// no timer: it is laid out again whenever a value it reads changes.
class CalendarSection : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double headerHeight = 42;
    static constexpr double headerSpacing = 8;
    static constexpr double partTopPadding = 6;
    static constexpr double rowSpacing = 5;
    static constexpr double usageTopPadding = 12;
    static constexpr double emptyDaySpacing = 2;
    static constexpr double weatherSpacing = 5;
    static constexpr int listedEvents = 2;

    enum class EventsBlock { none, events, emptyDay };
    enum class UsageBlock { none, card, placeholder };
    struct Blocks {
        EventsBlock events;
        UsageBlock usage;
        // The "+N eventos" count in the header.
        bool showsMoreCount;

        bool operator==(const Blocks &) const = default;
    };
    // What the column holds below its header.
    static Blocks blocks(SideColumn sideColumn, qsizetype upcomingCount, bool hasUsageData);
    // "+1 evento", "+3 eventos"; empty with fewer than three events.
    static QString moreEventsText(qsizetype upcomingCount);
    // The time line of an event at `now`: "Dia inteiro", "Agora · até 10:30",
    // "Em 5 min" or "14:00 – 15:00".
    static QString timeText(const DayEvent &event, const QDateTime &now);
    // Names and clock times of the panel's locale (Brazilian Portuguese).
    static QString weekdayText(const QDate &date);
    static QString monthText(const QDate &date);
    static QString clockText(const QDateTime &time);
    // Not all-day and starting within the hour (or started).
    static bool isSoon(const DayEvent &event, const QDateTime &now);
    // Started, not ended and not all-day: the row shows a progress ring.
    static bool isInProgress(const DayEvent &event, const QDateTime &now);
    // The row colour: the calendar's, or white at 60 % without calendar
    // colours.
    static QColor rowColor(const DayEvent &event, bool useCalendarColor);

    struct Layout {
        QString dayText;
        QRectF day;
        QString weekdayText;
        QRectF weekday;
        QString monthText;
        QRectF month;
        QString moreText;
        std::optional<QRectF> more;
        QList<QRectF> rows;
        // The empty-day block: the weather line when there is one, and its
        // two texts.
        std::optional<QRectF> weatherSymbol;
        QRectF weatherLabel;
        QRectF weatherTemperature;
        std::optional<QRectF> emptyDayTitle;
        QRectF emptyDaySubtitle;
        std::optional<QRectF> usage;
        double height = 0;

        bool operator==(const Layout &) const = default;
    };

    CalendarSection(CalendarModel &calendar, WeatherModel &weather, ClaudeUsage &usage, Preferences &preferences, Scheduler &scheduler,
                    QGraphicsItem *parent = nullptr);
    ~CalendarSection() override;

    void setWidth(double width);
    double height() const { return m_layout.height; }
    Layout layout() const { return m_layout; }
    Blocks currentBlocks() const { return m_blocks; }
    QList<EventRow *> rows() const { return m_rows; }
    ClaudeUsageSection *usageCard() const { return m_usageCard; }
    ClaudeUsageEmpty *usagePlaceholder() const { return m_usagePlaceholder; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void heightChanged();

private:
    // Everything the column reads, gathered by one binding.
    struct Inputs {
        SideColumn sideColumn;
        bool useCalendarColor;
        bool showWeather;
        QDateTime today;
        QList<DayEvent> upcoming;
        std::optional<DayEvent> countdownEvent;
        std::optional<double> temperature;
        std::optional<int> weatherCode;
        bool isDay;
        QString temperatureText;
        bool hasUsageData;

        bool operator==(const Inputs &) const = default;
    };
    Inputs readInputs() const;
    void rebuild();
    void relayout();

    CalendarModel &m_calendar;
    WeatherModel &m_weather;
    ClaudeUsage &m_usage;
    Preferences &m_preferences;
    Scheduler &m_scheduler;
    double m_width = 0;
    QProperty<Inputs> m_inputs;
    QPropertyNotifier m_inputsNotifier;
    Blocks m_blocks{EventsBlock::none, UsageBlock::none, false};
    Layout m_layout;
    QList<EventRow *> m_rows;
    ClaudeUsageSection *m_usageCard = nullptr;
    ClaudeUsageEmpty *m_usagePlaceholder = nullptr;
};
