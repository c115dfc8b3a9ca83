#include "Shared/Widgets/SettingsButton.h"

#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Shared/Widgets/SettingsText.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFont lookFont(SettingsButton::Look look)
{
    switch (look) {
    case SettingsButton::Look::standard: return Typography::systemFont(11);
    case SettingsButton::Look::capsule: return Typography::systemFont(12, QFont::DemiBold);
    case SettingsButton::Look::prominent: return Typography::systemFont(14, QFont::DemiBold);
    }
    return Typography::systemFont(11);
}

QMargins lookPadding(SettingsButton::Look look)
{
    switch (look) {
    case SettingsButton::Look::standard: return {9, 3, 9, 3};
    case SettingsButton::Look::capsule: return {12, 6, 12, 6};
    case SettingsButton::Look::prominent: return {16, 0, 16, 0};
    }
    return {};
}

} // namespace

SettingsButton::SettingsButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_padding(lookPadding(look))
{
    setText(text);
    setFont(lookFont(look));
    // Reached with Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(look == Look::prominent ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (look == Look::prominent)
        setFixedHeight(38);
    setProperty("focusRingRadius", radius());
}

double SettingsButton::radius() const
{
    switch (m_look) {
    case Look::standard: return 5;
    case Look::capsule: return sizeHint().height() / 2.0;
    case Look::prominent: return 10;
    }
    return 5;
}

QColor SettingsButton::fillColor() const
{
    const bool enabled = isEnabled();
    switch (m_look) {
    case Look::standard: return QColor::fromRgbF(1, 1, 1, !enabled ? 0.04f : isDown() ? 0.22f : 0.11f);
    case Look::capsule: return QColor::fromRgbF(1, 1, 1, !enabled ? 0.04f : isDown() ? 0.2f : 0.1f);
    case Look::prominent: {
        const QColor accent = AppColors::accent();
        return !enabled ? withAlpha(accent, 0.3) : isDown() ? accent.darker(120) : accent;
    }
    }
    return {};
}

QColor SettingsButton::textColor() const
{
    if (m_look == Look::prominent)
        return isEnabled() ? QColor(Qt::black) : QColor::fromRgbF(0, 0, 0, 0.45f);
    return isEnabled() ? SettingsText::primary() : SettingsText::tertiary();
}

QSize SettingsButton::sizeHint() const
{
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    const int height = m_look == Look::prominent ? 38 : label.height() + m_padding.top() + m_padding.bottom();
    return QSize(label.width() + m_padding.left() + m_padding.right(), height);
}

QSize SettingsButton::minimumSizeHint() const
{
    return sizeHint();
}

void SettingsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double corner = m_look == Look::capsule ? box.height() / 2 : radius();
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    painter.fillPath(shape, fillColor());
    if (m_look == Look::standard && isEnabled()) {
        // A hairline edge, inside the shape, on the raised look only.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
    }
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, text());
}

void SettingsButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}
