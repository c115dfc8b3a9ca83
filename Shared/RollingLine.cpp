#include "Shared/RollingLine.h"

#include "Shared/Typography.h"

RollingLine::RollingLine(Scheduler &scheduler, double duration, RollingText::Direction direction, std::function<void()> repaint)
    : m_direction(direction)
    , m_repaint(std::move(repaint))
    , m_transition(scheduler, duration, m_repaint)
{
}

bool RollingLine::setText(const QString &text, Change change)
{
    if (text == m_text)
        return false;
    m_previousText = m_text;
    m_text = text;
    if (change == Change::animated)
        m_transition.start();
    else
        m_transition.stop();
    m_repaint();
    return true;
}

void RollingLine::draw(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &color, Qt::Alignment alignment) const
{
    if (m_transition.isRunning())
        RollingText::draw(painter, rect, m_previousText, m_text, font, color, alignment, m_transition.progress(), m_direction);
    else
        Typography::drawLine(painter, rect, m_text, font, color, alignment);
}
