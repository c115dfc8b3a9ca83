#include "Settings/AccentSlider.h"

#include "Shared/AppColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

AccentSlider::AccentSlider(SettingsBinding<double> value, double lower, double upper, double step, double knob, QWidget *parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_lower(lower)
    , m_upper(upper)
    , m_step(step)
    , m_knob(knob)
{
    setFixedHeight(int(std::ceil(knob + 5)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRingRadius", knob / 2 + 2);
    m_shown.setBinding([read = m_value.read] { return read(); });
    m_repaint = m_shown.addNotifier([this] { update(); });
}

double AccentSlider::fraction(double value, double lower, double upper)
{
    const double span = upper - lower;
    if (!std::isfinite(value) || !(span > 0))
        return 0;
    return (std::min(upper, std::max(lower, value)) - lower) / span;
}

double AccentSlider::valueAt(double x, double width, double knob, double lower, double upper, double step)
{
    double f = x - knob / 2;
    if (width - knob > 1)
        f /= width - knob;
    f = std::clamp(f, 0.0, 1.0);
    double value = lower + (upper - lower) * f;
    if (step > 0)
        value = step * std::round(value / step); // std::round: halves away from zero
    return std::clamp(value, lower, upper);
}

int AccentSlider::tickCount(double lower, double upper, double step)
{
    constexpr int evenMarks = 11;
    if (!(step > 0))
        return evenMarks;
    const double count = std::round((upper - lower) / step) + 1;
    if (!std::isfinite(count) || count > 31)
        return evenMarks;
    if (count < 2)
        return 0;
    return int(count);
}

double AccentSlider::tickLeft(int index, int count, double width, double knob)
{
    return knob / 2 + (width - knob) * index / (count - 1) - 1;
}

double AccentSlider::knobCentre(double value, double width, double knob, double lower, double upper)
{
    return knob / 2 + fraction(value, lower, upper) * (width - knob);
}

QSize AccentSlider::sizeHint() const
{
    return QSize(200, int(std::ceil(m_knob + 5)));
}

void AccentSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double x = knobCentre(m_shown.value(), w, m_knob, m_lower, m_upper);
    const double trackTop = (m_knob - 5) / 2;
    painter.setBrush(AppColors::white(0.14));
    painter.drawRoundedRect(QRectF(0, trackTop, w, 5), 2.5, 2.5);
    painter.setBrush(AppColors::accent());
    painter.drawRoundedRect(QRectF(0, trackTop, x, 5), 2.5, 2.5);

    const QRectF knobRect(x - m_knob / 2, 0, m_knob, m_knob);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f));
    painter.drawEllipse(knobRect.translated(0, 1).adjusted(-1, -1, 1, 1));
    painter.setBrush(QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    painter.drawEllipse(knobRect);

    const int count = tickCount(m_lower, m_upper, m_step);
    painter.setBrush(AppColors::white(0.25));
    for (int i = 0; i < count; ++i)
        painter.drawEllipse(QRectF(tickLeft(i, count, w, m_knob), m_knob + 3, 2, 2));
}

void AccentSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        moveTo(event->position().x());
}

void AccentSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveTo(event->position().x());
}

std::optional<double> AccentSlider::keyedValue(double value, int key, double lower, double upper, double step)
{
    const double span = upper - lower;
    // A continuous slider moves by a twentieth of its range.
    const double unit = step > 0 ? step : span / 20;
    const double page = step > 0 ? std::max(step, step * std::round(span / 10 / step)) : span / 10;
    const double from = std::isfinite(value) ? std::clamp(value, lower, upper) : lower;
    double to = from;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down: to = from - unit; break;
    case Qt::Key_Right:
    case Qt::Key_Up: to = from + unit; break;
    case Qt::Key_PageDown: to = from - page; break;
    case Qt::Key_PageUp: to = from + page; break;
    case Qt::Key_Home: return lower;
    case Qt::Key_End: return upper;
    default: return std::nullopt;
    }
    if (step > 0)
        to = step * std::round(to / step);
    return std::clamp(to, lower, upper);
}

void AccentSlider::keyPressEvent(QKeyEvent *event)
{
    const std::optional<double> value = keyedValue(m_value.read(), event->key(), m_lower, m_upper, m_step);
    if (!value) {
        QWidget::keyPressEvent(event);
        return;
    }
    store(*value);
}

void AccentSlider::moveTo(double x)
{
    store(valueAt(x, width(), m_knob, m_lower, m_upper, m_step));
}

void AccentSlider::store(double value)
{
    if (value != m_value.read())
        m_value.write(value);
}
