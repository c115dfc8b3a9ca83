#include "Shared/Widgets/RowDivider.h"

#include "Shared/Widgets/SettingsStyle.h"

#include <QPainter>

RowDivider::RowDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(12, 0, width() - 12, 1), SettingsStyle::divider());
}
