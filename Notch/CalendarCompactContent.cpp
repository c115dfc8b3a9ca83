#include "Notch/CalendarCompactContent.h"

#include "Calendar/CalendarModel.h"
#include "Preferences/Preferences.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>

QFont CalendarCompactContent::titleFont()
{
    return Typography::systemFont(titleSize, QFont::DemiBold);
}

QRectF CalendarCompactContent::titleLine(double left, const QSizeF &size)
{
    const double lineHeight = QFontMetricsF(titleFont()).height();
    return QRectF(left, (size.height() - lineHeight) / 2, horizontalPadding + sideWidth - left, lineHeight);
}

CalendarCompactContent::CalendarCompactContent(CalendarModel &calendar, EventSource source, Preferences &preferences, QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    m_reading.setBinding([&calendar, source, &preferences] { return Reading{(calendar.*source)(), preferences.useCalendarColor.value()}; });
    m_readingNotifier = m_reading.addNotifier([this] { readingChanged(); });
}

CalendarCompactContent::~CalendarCompactContent() = default;

void CalendarCompactContent::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    sizeChanged();
}

QRectF CalendarCompactContent::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}
