#include "Settings/CalendarToggleRow.h"

#include "Platform/Symbols.h"
#include "Shared/Widgets/ElidedLabel.h"
#include "Shared/Widgets/SettingsText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

// The check box of a calendar row: a 16-point rounded square in the
// calendar's colour, filled with a white check mark when on, outlined when
// off.
class CalendarCheckBox : public QAbstractButton {
public:
    CalendarCheckBox(QColor color, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(std::move(color))
    {
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab, flipped with Space.
        setFocusPolicy(Qt::TabFocus);
        setProperty("focusRingRadius", 4.0);
    }

    void setOn(bool on)
    {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double line = 1.5;
        const QRectF square(0, 0, 16, 16);
        if (m_on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            painter.drawRoundedRect(square, 4, 4);
        }
        // The border lies inside the square's edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_color, line));
        painter.drawRoundedRect(square.adjusted(line / 2, line / 2, -line / 2, -line / 2), 4 - line / 2, 4 - line / 2);
        if (m_on)
            Symbols::draw(painter, QRectF(3.5, 3.5, 9, 9), QStringLiteral("checkmark"), Qt::white);
    }

private:
    const QColor m_color;
    bool m_on = false;
};

CalendarToggleRow::CalendarToggleRow(CalendarInfo calendar, SettingsBinding<StringSet> disabled, QWidget *parent)
    : QWidget(parent)
    , m_calendar(std::move(calendar))
    , m_checkBox(new CalendarCheckBox(m_calendar.color, this))
{
    setMinimumHeight(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(9);
    row->addWidget(m_checkBox, 0, Qt::AlignVCenter);
    // Long names are cut, so the row never grows wider than the page.
    row->addWidget(SettingsText::elidedLabel(m_calendar.title, 13, QFont::Normal, SettingsText::primary(), this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(SettingsText::elidedLabel(m_calendar.source, 12, QFont::Normal, SettingsText::secondary(), this), 0, Qt::AlignVCenter);
    m_checkBox->setAccessibleName(m_calendar.title);

    m_isOn.setBinding([read = disabled.read, identifier = m_calendar.id] { return isActive(read(), identifier); });
    m_checkBox->setOn(m_isOn.value());
    m_follow = m_isOn.addNotifier([this] { m_checkBox->setOn(m_isOn.value()); });
    connect(m_checkBox, &QAbstractButton::clicked, this, [this, disabled] {
        disabled.write(withActive(disabled.read(), m_calendar.id, !m_isOn.value()));
    });
}

QAbstractButton *CalendarToggleRow::checkBox() const
{
    return m_checkBox;
}

bool CalendarToggleRow::isActive(const StringSet &disabled, const QString &identifier)
{
    return !disabled.contains(identifier);
}

StringSet CalendarToggleRow::withActive(StringSet disabled, const QString &identifier, bool active)
{
    if (active)
        disabled.remove(identifier);
    else
        disabled.insert(identifier);
    return disabled;
}
