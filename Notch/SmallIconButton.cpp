#include "Notch/SmallIconButton.h"

#include "Platform/Symbols.h"
#include "Shared/AppColors.h"

#include <QPainter>

SmallIconButton::SmallIconButton(QString symbol, const QString &help, std::function<void()> action, QGraphicsItem *parent)
    : ClickableItem(std::move(action), parent)
    , m_symbol(std::move(symbol))
{
    setToolTip(help);
}

QRectF SmallIconButton::boundingRect() const
{
    return QRectF(0, 0, side, side);
}

void SmallIconButton::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppColors::white(isHovering() ? 0.16 : 0.08));
    painter->drawEllipse(boundingRect());
    const double inset = (side - symbolSize) / 2;
    Symbols::draw(*painter, boundingRect().adjusted(inset, inset, -inset, -inset), m_symbol, AppColors::white(isHovering() ? 0.9 : 0.5));
    painter->restore();
}
