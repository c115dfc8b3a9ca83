#include "Notch/EventRow.h"

#include "Calendar/CalendarModel.h"
#include "Notch/EventProgressRing.h"
#include "Notch/JoinButton.h"
#include "Notch/SmallIconButton.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

QFont eventTitleFont() { return Typography::systemFont(12, QFont::DemiBold); }
QFont eventTimeFont() { return Typography::systemFont(11); }
double lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }

} // namespace

EventRow::EventRow(CalendarModel &calendar, Scheduler &scheduler, const Data &data, double width, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_data(data)
    , m_width(width)
{
    const double textHeight = lineHeight(eventTitleFont()) + lineHeight(eventTimeFont());
    double trailing = width;
    if (m_data.isCountingDown) {
        m_dismiss = new SmallIconButton(QStringLiteral("bell.slash.fill"), QStringLiteral("Parar a contagem"),
                                        [&calendar] { calendar.dismissCountdown(); }, this);
        trailing -= SmallIconButton::side;
    }
    if (m_data.event.joinURL) {
        const DayEvent event = m_data.event;
        m_join = new JoinButton(m_data.event.joinProvider, m_data.isSoon, [&calendar, event] { calendar.join(event); }, this);
        if (m_dismiss)
            trailing -= spacing;
        trailing -= m_join->width();
    }
    const bool ring = marker() == Marker::ring;
    m_height = std::max({ring ? ringSize : barHeight, textHeight, m_join ? JoinButton::height : 0.0, m_dismiss ? SmallIconButton::side : 0.0});
    const double middle = m_height / 2;
    m_marker = ring ? QRectF(0, middle - ringSize / 2, ringSize, ringSize) : QRectF(0, middle - barHeight / 2, barWidth, barHeight);
    if (ring) {
        m_ring = new EventProgressRing(scheduler, m_data.event, ringSize, ringColor(m_data.color), this);
        m_ring->setPos(m_marker.topLeft());
    }
    const double textLeft = m_marker.right() + spacing;
    // The spacer keeps its minimum and the stack's spacing on both sides.
    const double textRight = (m_join || m_dismiss) ? trailing - 2 * spacing - trailingMinimumSpacing : width - spacing - trailingMinimumSpacing;
    const double textWidth = std::max(0.0, textRight - textLeft);
    m_title = QRectF(textLeft, middle - textHeight / 2, textWidth, lineHeight(eventTitleFont()));
    m_time = QRectF(textLeft, m_title.bottom(), textWidth, lineHeight(eventTimeFont()));
    double left = trailing;
    if (m_join) {
        m_join->setPos(left, middle - JoinButton::height / 2);
        left += m_join->width() + spacing;
    }
    if (m_dismiss)
        m_dismiss->setPos(left, middle - SmallIconButton::side / 2);
}

QColor EventRow::ringColor(const QColor &rowColor)
{
    return rowColor == AppColors::white(0.6) ? QColor::fromRgbF(0.3f, 0.85f, 0.5f) : rowColor;
}

QRectF EventRow::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

void EventRow::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (marker() == Marker::bar) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_data.color);
        painter->drawRoundedRect(m_marker, barRadius, barRadius);
    }
    Typography::drawLine(*painter, m_title, m_data.event.title, eventTitleFont(), Qt::white);
    Typography::drawLine(*painter, m_time, m_data.timeText, eventTimeFont(), AppColors::white(0.5));
    painter->restore();
}
