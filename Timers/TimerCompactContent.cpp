#include "Timers/TimerCompactContent.h"

#include "Platform/Symbols.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Timers/TimerModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

QFont timeFont()
{
    return Typography::withMonospacedDigits(Typography::systemFont(TimerCompactContent::textSize, QFont::DemiBold));
}

} // namespace

TimerCompactContent::TimerCompactContent(TimerModel &timers, Scheduler &scheduler, double notchHeight, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_timers(timers)
    , m_notchHeight(notchHeight)
    , m_ticks(scheduler)
    , m_time(scheduler, transitionDuration, RollingText::Direction::down, [this] { update(); })
{
    m_endDateNotifier = m_timers.bindableEndDate().addNotifier([this] { updateTicking(); });
    m_layout = layout(m_size, m_notchHeight);
    updateTicking();
}

TimerCompactContent::~TimerCompactContent() = default;

void TimerCompactContent::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    m_layout = layout(m_size, m_notchHeight);
}

TimerCompactContent::Layout TimerCompactContent::layout(const QSizeF &size, double notchHeight)
{
    const double middle = notchHeight / 2;
    const double lineHeight = QFontMetricsF(timeFont()).height();
    const double textLeft = horizontalPadding + symbolSize;
    return Layout{QRectF(horizontalPadding, middle - symbolSize / 2, symbolSize, symbolSize),
                  QRectF(textLeft, middle - lineHeight / 2, std::max(0.0, size.width() - horizontalPadding - textLeft), lineHeight)};
}

QVariant TimerCompactContent::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged)
        updateTicking();
    return QGraphicsObject::itemChange(change, value);
}

void TimerCompactContent::updateTicking()
{
    // A strip that appears, or a countdown that starts or ends, shows its
    // time at once; only the ticks count visibly.
    const bool shown = scene() && isVisible();
    if (shown)
        readRemainingTime(RollingLine::Change::immediate);
    if (shown && m_timers.isRunning()) {
        if (!m_ticks.isActive())
            m_ticks.start(tickInterval, [this] { readRemainingTime(RollingLine::Change::animated); });
    } else {
        m_ticks.stop();
    }
}

void TimerCompactContent::readRemainingTime(RollingLine::Change change)
{
    m_time.setText(TimerModel::format(m_timers.remaining()), change);
}

QRectF TimerCompactContent::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

void TimerCompactContent::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor orange = AppColors::orange();
    Symbols::draw(*painter, m_layout.symbol, QStringLiteral("timer"), orange);
    m_time.draw(*painter, m_layout.text, timeFont(), orange, Qt::AlignRight);
}
