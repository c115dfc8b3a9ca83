#include "Notch/CalendarSection.h"

#include "Agent/ClaudeUsage.h"
#include "Calendar/CalendarModel.h"
#include "Calendar/WeatherCode.h"
#include "Calendar/WeatherModel.h"
#include "Notch/ClaudeUsageEmpty.h"
#include "Notch/ClaudeUsageSection.h"
#include "Notch/EventRow.h"
#include "Platform/Symbols.h"
#include "Preferences/Preferences.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Support/Scheduler.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

QFont dayFont() { return Typography::systemFont(36, QFont::Light); }
QFont weekdayFont() { return Typography::systemFont(13.5, QFont::DemiBold); }
QFont monthFont() { return Typography::systemFont(12); }
QFont moreFont() { return Typography::systemFont(11); }
QFont weatherLabelFont() { return Typography::systemFont(13, QFont::DemiBold); }
QFont weatherTemperatureFont() { return Typography::systemFont(13); }
constexpr double weatherSymbolSize = 12;
QFont emptyTitleFont() { return Typography::systemFont(11, QFont::Medium); }
QFont emptySubtitleFont() { return Typography::systemFont(11); }

double lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }

// The panel's texts are Brazilian Portuguese, and so are its dates.
const QLocale &locale()
{
    static const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    return portuguese;
}

} // namespace

CalendarSection::CalendarSection(CalendarModel &calendar, WeatherModel &weather, ClaudeUsage &usage, Preferences &preferences, Scheduler &scheduler,
                                 QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_calendar(calendar)
    , m_weather(weather)
    , m_usage(usage)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
{
    setFlag(ItemHasNoContents, false);
    m_inputs.setBinding([this] { return readInputs(); });
    m_inputsNotifier = m_inputs.addNotifier([this] { rebuild(); });
    rebuild();
}

CalendarSection::~CalendarSection() = default;

CalendarSection::Inputs CalendarSection::readInputs() const
{
    // Every input is read on every evaluation (no short cut), so the
    // binding's dependencies never grow while it is being notified.
    const auto fiveHour = m_usage.bindableFiveHour().value();
    const auto sevenDay = m_usage.bindableSevenDay().value();
    return Inputs{m_preferences.sideColumn.value(),
                  m_preferences.useCalendarColor.value(),
                  m_preferences.showWeather.value(),
                  m_calendar.bindableToday().value(),
                  m_calendar.upcoming(),
                  m_calendar.bindableCountdownEvent().value(),
                  m_weather.bindableTemperature().value(),
                  m_weather.bindableCode().value(),
                  m_weather.bindableIsDay().value(),
                  WeatherModel::temperatureText(m_weather.bindableTemperature().value()),
                  fiveHour.has_value() || sevenDay.has_value()};
}

CalendarSection::Blocks CalendarSection::blocks(SideColumn sideColumn, qsizetype upcomingCount, bool hasUsageData)
{
    switch (sideColumn) {
    case SideColumn::claude:
        return Blocks{EventsBlock::none, hasUsageData ? UsageBlock::card : UsageBlock::placeholder, false};
    case SideColumn::both:
        return Blocks{upcomingCount > 0 ? EventsBlock::events : EventsBlock::emptyDay, hasUsageData ? UsageBlock::card : UsageBlock::none,
                      upcomingCount > listedEvents};
    case SideColumn::calendar:
        break;
    }
    return Blocks{upcomingCount > 0 ? EventsBlock::events : EventsBlock::emptyDay, UsageBlock::none, upcomingCount > listedEvents};
}

QString CalendarSection::moreEventsText(qsizetype upcomingCount)
{
    const qsizetype more = upcomingCount - listedEvents;
    if (more <= 0)
        return {};
    if (more == 1)
        return QStringLiteral("+1 evento");
    return QStringLiteral("+%1 eventos").arg(more);
}

QString CalendarSection::timeText(const DayEvent &event, const QDateTime &now)
{
    if (event.isAllDay)
        return QStringLiteral("Dia inteiro");
    if (event.start <= now)
        return QStringLiteral("Agora · até ") + clockText(event.end);
    const qint64 minutes = now.msecsTo(event.start) / 60000;
    if (minutes <= 59)
        return QStringLiteral("Em %1 min").arg(std::max<qint64>(minutes, 1));
    return clockText(event.start) + QStringLiteral(" – ") + clockText(event.end);
}

QString CalendarSection::weekdayText(const QDate &date)
{
    QString name = locale().dayName(date.dayOfWeek(), QLocale::LongFormat);
    if (!name.isEmpty())
        name.replace(0, 1, name.at(0).toUpper());
    return name;
}

QString CalendarSection::monthText(const QDate &date)
{
    return locale().standaloneMonthName(date.month(), QLocale::LongFormat);
}

QString CalendarSection::clockText(const QDateTime &time)
{
    return locale().toString(time.time(), QLocale::ShortFormat);
}

bool CalendarSection::isSoon(const DayEvent &event, const QDateTime &now)
{
    return !event.isAllDay && now.msecsTo(event.start) < 3600 * 1000;
}

bool CalendarSection::isInProgress(const DayEvent &event, const QDateTime &now)
{
    return event.start <= now && now < event.end && !event.isAllDay;
}

QColor CalendarSection::rowColor(const DayEvent &event, bool useCalendarColor)
{
    return useCalendarColor ? event.color : AppColors::white(0.6);
}

void CalendarSection::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
}

void CalendarSection::rebuild()
{
    const Inputs inputs = m_inputs.value();
    m_blocks = blocks(inputs.sideColumn, inputs.upcoming.size(), inputs.hasUsageData);
    const QDateTime now = m_scheduler.now();

    // Event rows: rebuilt when what they show changed (their buttons' hover
    // state goes with them).
    QList<EventRow::Data> rows;
    if (m_blocks.events == EventsBlock::events) {
        for (const DayEvent &event : inputs.upcoming.mid(0, listedEvents)) {
            rows.append(EventRow::Data{event, timeText(event, now), rowColor(event, inputs.useCalendarColor), isSoon(event, now),
                                       inputs.countdownEvent && inputs.countdownEvent->id == event.id, isInProgress(event, now)});
        }
    }
    QList<EventRow::Data> shown;
    for (const EventRow *row : m_rows)
        shown.append(row->data());
    if (shown != rows || (!m_rows.isEmpty() && m_rows.first()->boundingRect().width() != m_width)) {
        // A row may be replaced from its own button's click: it goes once
        // the click has been handled.
        for (EventRow *row : std::as_const(m_rows)) {
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        for (const EventRow::Data &data : rows)
            m_rows.append(new EventRow(m_calendar, m_scheduler, data, m_width, this));
    }

    // The usage part: the card or its placeholder, kept while it stays.
    // The card can go from its own click (a fetch that ends the data).
    if (m_blocks.usage != UsageBlock::card && m_usageCard) {
        m_usageCard->hide();
        m_usageCard->deleteLater();
        m_usageCard = nullptr;
    }
    if (m_blocks.usage != UsageBlock::placeholder && m_usagePlaceholder) {
        m_usagePlaceholder->hide();
        m_usagePlaceholder->deleteLater();
        m_usagePlaceholder = nullptr;
    }
    if (m_blocks.usage == UsageBlock::card && !m_usageCard) {
        m_usageCard = new ClaudeUsageSection(m_usage, m_scheduler, this);
        connect(m_usageCard, &ClaudeUsageSection::heightChanged, this, &CalendarSection::relayout);
    }
    if (m_blocks.usage == UsageBlock::placeholder && !m_usagePlaceholder) {
        m_usagePlaceholder = new ClaudeUsageEmpty(m_usage, m_preferences, this);
        connect(m_usagePlaceholder, &ClaudeUsageEmpty::heightChanged, this, &CalendarSection::relayout);
    }
    if (m_usageCard)
        m_usageCard->setWidth(m_width);
    if (m_usagePlaceholder)
        m_usagePlaceholder->setWidth(m_width);
    relayout();
}

void CalendarSection::relayout()
{
    const Inputs inputs = m_inputs.value();
    Layout layout;

    // Header: the day, the weekday over the month, the count of the rest.
    const QDate today = inputs.today.date();
    layout.dayText = today.isValid() ? QString::number(today.day()) : QString();
    layout.day = QRectF(0, 0, Typography::width(layout.dayText, dayFont()), headerHeight);
    const double namesLeft = layout.day.right() + headerSpacing;
    layout.weekdayText = today.isValid() ? weekdayText(today) : QString();
    layout.monthText = today.isValid() ? monthText(today) : QString();
    layout.moreText = m_blocks.showsMoreCount ? moreEventsText(inputs.upcoming.size()) : QString();
    double namesRight = m_width;
    if (!layout.moreText.isEmpty()) {
        const double moreWidth = Typography::width(layout.moreText, moreFont());
        layout.more = QRectF(m_width - moreWidth, 0, moreWidth, headerHeight);
        namesRight = layout.more->left() - 4;
    }
    const double weekdayHeight = lineHeight(weekdayFont());
    const double namesTop = (headerHeight - weekdayHeight - lineHeight(monthFont())) / 2;
    const double namesWidth = std::max(0.0, namesRight - namesLeft);
    // Beside the count, a long weekday may not fit: its "-feira" goes first,
    // never the day's own name.
    if (Typography::fitLine(layout.weekdayText, weekdayFont(), namesWidth).text != layout.weekdayText)
        layout.weekdayText = layout.weekdayText.section(QLatin1Char('-'), 0, 0);
    layout.weekday = QRectF(namesLeft, namesTop, namesWidth, weekdayHeight);
    layout.month = QRectF(namesLeft, namesTop + weekdayHeight, namesWidth, lineHeight(monthFont()));

    double top = headerHeight;
    if (m_blocks.events == EventsBlock::events) {
        top += partTopPadding;
        for (EventRow *row : m_rows) {
            row->setPos(0, top);
            layout.rows.append(QRectF(0, top, m_width, row->height()));
            top += row->height() + rowSpacing;
        }
        top -= rowSpacing;
    } else if (m_blocks.events == EventsBlock::emptyDay) {
        top += partTopPadding;
        if (inputs.showWeather && inputs.temperature && inputs.weatherCode) {
            const double height = lineHeight(weatherLabelFont());
            const QString label = WeatherCode::label(*inputs.weatherCode);
            layout.weatherSymbol = QRectF(0, top + (height - weatherSymbolSize) / 2, weatherSymbolSize, weatherSymbolSize);
            layout.weatherLabel = QRectF(layout.weatherSymbol->right() + weatherSpacing, top, Typography::width(label, weatherLabelFont()), height);
            const double temperatureLeft = layout.weatherLabel.right() + weatherSpacing;
            layout.weatherTemperature = QRectF(temperatureLeft, top, std::max(0.0, m_width - temperatureLeft), height);
            top += height + emptyDaySpacing;
        }
        layout.emptyDayTitle = QRectF(0, top, m_width, lineHeight(emptyTitleFont()));
        top += lineHeight(emptyTitleFont()) + emptyDaySpacing;
        layout.emptyDaySubtitle = QRectF(0, top, m_width, lineHeight(emptySubtitleFont()));
        top += lineHeight(emptySubtitleFont());
    }

    if (m_usageCard || m_usagePlaceholder) {
        top += usageTopPadding;
        ClaudeUsageBlock *usage = m_usageCard ? static_cast<ClaudeUsageBlock *>(m_usageCard) : m_usagePlaceholder;
        const double height = usage->height();
        usage->setPos(0, top);
        layout.usage = QRectF(0, top, m_width, height);
        top += height;
    }
    layout.height = top;

    if (layout == m_layout)
        return;
    const bool heightChanges = layout.height != m_layout.height;
    prepareGeometryChange();
    m_layout = std::move(layout);
    update();
    if (heightChanges)
        Q_EMIT heightChanged();
}

QRectF CalendarSection::boundingRect() const
{
    return QRectF(0, 0, m_width, m_layout.height);
}

void CalendarSection::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const Inputs inputs = m_inputs.value();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    Typography::drawLine(*painter, m_layout.day, m_layout.dayText, dayFont(), Qt::white);
    Typography::drawLine(*painter, m_layout.weekday, m_layout.weekdayText, weekdayFont(), QColor::fromRgbF(1.0f, 0.3f, 0.27f));
    Typography::drawLine(*painter, m_layout.month, m_layout.monthText, monthFont(), AppColors::white(0.45));
    if (m_layout.more)
        Typography::drawLine(*painter, *m_layout.more, m_layout.moreText, moreFont(), AppColors::white(0.4));
    if (m_layout.weatherSymbol) {
        Symbols::drawMulticolor(*painter, *m_layout.weatherSymbol, WeatherCode::symbol(*inputs.weatherCode, inputs.isDay), Qt::white);
        Typography::drawLine(*painter, m_layout.weatherLabel, WeatherCode::label(*inputs.weatherCode), weatherLabelFont(), Qt::white);
        Typography::drawLine(*painter, m_layout.weatherTemperature, inputs.temperatureText, weatherTemperatureFont(), AppColors::white(0.55));
    }
    if (m_layout.emptyDayTitle) {
        Typography::drawLine(*painter, *m_layout.emptyDayTitle, QStringLiteral("Nenhum evento hoje"), emptyTitleFont(), AppColors::white(0.55));
        Typography::drawLine(*painter, m_layout.emptyDaySubtitle, QStringLiteral("Seu dia está livre"), emptySubtitleFont(), AppColors::white(0.35));
    }
    painter->restore();
}
