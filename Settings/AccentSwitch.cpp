#include "Settings/AccentSwitch.h"

#include "Shared/AppColors.h"
#include "Support/Spring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

// The switch's knob travel: a spring of response 0.28 s and damping 0.75,
// run over the time it takes to settle.
constexpr int switchSettleMilliseconds = 600;

qreal switchSpring(qreal progress)
{
    static const Spring spring(0.28, 0.75);
    return progress >= 1 ? 1 : spring.factor(progress * switchSettleMilliseconds / 1000.0);
}

} // namespace

AccentSwitch::AccentSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_travel(new QVariantAnimation(this))
{
    setCheckable(true);
    setFixedSize(38, 22);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, toggled with Space; a click leaves no focus ring.
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRingRadius", 11.0);
    QEasingCurve spring;
    spring.setCustomType(switchSpring);
    m_travel->setEasingCurve(spring);
    m_travel->setDuration(switchSettleMilliseconds);
    connect(m_travel, &QVariantAnimation::valueChanged, this, [this](const QVariant &position) {
        m_position = position.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_travel->stop();
        if (!isVisible()) {
            m_position = on ? 1 : 0;
            return;
        }
        m_travel->setStartValue(m_position);
        m_travel->setEndValue(on ? 1.0 : 0.0);
        m_travel->start();
    });
}

QSize AccentSwitch::sizeHint() const
{
    return QSize(38, 22);
}

void AccentSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Colours follow the knob's travel; the spring may overshoot.
    painter.setBrush(AppColors::blend(AppColors::white(0.16), AppColors::accent(), m_position));
    painter.drawRoundedRect(QRectF(0, 0, 38, 22), 11, 11);

    const double inset = 2.5;
    const double knob = 22 - 2 * inset;
    const double left = inset + m_position * (38 - 2 * inset - knob);
    const QRectF knobRect(left, inset, knob, knob);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
    painter.drawEllipse(knobRect.translated(0, 1).adjusted(-0.75, -0.75, 0.75, 0.75));
    painter.setBrush(AppColors::blend(QColor::fromRgbF(0.85f, 0.85f, 0.85f), QColor::fromRgbF(0.86f, 0.98f, 0.95f), m_position));
    painter.drawEllipse(knobRect);
}
