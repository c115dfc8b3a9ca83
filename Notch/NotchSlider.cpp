#include "Notch/NotchSlider.h"

#include "Shared/AppColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double limited(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

NotchSlider::NotchSlider(Scheduler &scheduler, std::function<void(double)> onChange, QGraphicsItem *parent)
    : DraggableBar(height, parent)
    , m_onChange(std::move(onChange))
    , m_thickness(scheduler, thicknessDuration, [this] { update(); })
{
}

void NotchSlider::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

double NotchSlider::currentTrackHeight() const
{
    const double target = m_dragging ? draggingTrackHeight : trackHeight;
    return m_thicknessFrom + (target - m_thicknessFrom) * m_thickness.progress();
}

double NotchSlider::fraction(double x, double width)
{
    return limited(x / (width <= 1 ? 1 : width));
}

double NotchSlider::fillWidth(double width, double value, double trackHeight)
{
    return std::max(width * limited(value), trackHeight);
}

void NotchSlider::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double thickness = currentTrackHeight();
    const double top = (height - thickness) / 2;
    const double radius = thickness / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(1, 1, 1, 0.16f));
    painter->drawRoundedRect(QRectF(0, top, width(), thickness), radius, radius);
    painter->setBrush(AppColors::accent());
    painter->drawRoundedRect(QRectF(0, top, fillWidth(width(), m_value, thickness), thickness), radius, radius);
    painter->restore();
}

void NotchSlider::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    // A change in the middle of the animation starts from what is drawn.
    m_thicknessFrom = currentTrackHeight();
    m_dragging = dragging;
    m_thickness.start();
    update();
}

void NotchSlider::dragMoved(double x)
{
    setDragging(true);
    // The handler may change the value drawn here, or remove this slider:
    // nothing of it is used afterwards.
    if (m_onChange)
        m_onChange(fraction(x, width()));
}

void NotchSlider::dragEnded(double)
{
    setDragging(false);
}
