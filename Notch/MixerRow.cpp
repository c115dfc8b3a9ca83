#include "Notch/MixerRow.h"

#include "Notch/NotchSlider.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QString MixerRow::percentText(double value)
{
    // std::lround takes halves away from zero.
    return QString::number(std::lround(value * 100)) + QLatin1Char('%');
}

MixerRow::MixerRow(Scheduler &scheduler, double height, const QFont &titleFont, std::function<void(double)> onChange, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_height(height)
    , m_titleFont(titleFont)
    , m_slider(new NotchSlider(scheduler, std::move(onChange), this))
{
    m_slider->setWidth(sliderWidth);
}

void MixerRow::setLeading(QGraphicsObject *leading)
{
    delete m_leading;
    m_leading = leading;
    m_leading->setParentItem(this);
    relayout();
}

void MixerRow::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void MixerRow::setValue(double value)
{
    m_slider->setValue(value);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void MixerRow::setWidth(double width)
{
    if (width == m_width)
        return;
    prepareGeometryChange();
    m_width = width;
    relayout();
}

QRectF MixerRow::titleRect() const
{
    const double left = leadingWidth + spacing;
    // The gap keeps its minimum when the title is long; the title is cut.
    const double available = m_width - left - spacing - minimumGap - spacing - sliderWidth - spacing - percentageWidth;
    return QRectF(left, 0, std::max(0.0, available), m_height);
}

QRectF MixerRow::percentageRect() const
{
    return QRectF(m_width - percentageWidth, 0, percentageWidth, m_height);
}

void MixerRow::relayout()
{
    if (m_leading) {
        const QRectF bounds = m_leading->boundingRect();
        m_leading->setPos((leadingWidth - bounds.width()) / 2, (m_height - bounds.height()) / 2);
    }
    m_slider->setPos(m_width - percentageWidth - spacing - sliderWidth, (m_height - NotchSlider::height) / 2);
}

void MixerRow::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    Typography::drawLine(*painter, titleRect(), m_title, m_titleFont, AppColors::white(0.85));
    const QFont percentageFont = Typography::withMonospacedDigits(Typography::systemFont(11, QFont::Medium));
    Typography::drawLine(*painter, percentageRect(), percentage(), percentageFont, AppColors::white(0.5), Qt::AlignRight);
}
