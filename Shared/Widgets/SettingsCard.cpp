#include "Shared/Widgets/SettingsCard.h"

#include "Shared/Widgets/RowDivider.h"
#include "Shared/Widgets/SettingsStyle.h"

#include <QPainter>
#include <QVBoxLayout>

SettingsCard::SettingsCard(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SettingsCard::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

QWidget *SettingsCard::addDivider()
{
    auto *divider = new RowDivider(this);
    m_rows->addWidget(divider);
    return divider;
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    constexpr double radius = 12;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsStyle::card());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // Half the line width in, so the stroke lies inside the card's frame.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(SettingsStyle::cardStroke(), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}
