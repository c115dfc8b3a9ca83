#include "Alerts/CloseButton.h"

#include "Platform/Symbols.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

CloseButton::CloseButton(std::function<void()> action, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_action(std::move(action))
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF CloseButton::boundingRect() const
{
    return QRectF(0, 0, side, side);
}

void CloseButton::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    constexpr double symbolSize = 8.5;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(1, 1, 1, m_hovering ? 0.16f : 0.08f));
    painter->drawEllipse(boundingRect());
    const double inset = (side - symbolSize) / 2;
    Symbols::draw(*painter, boundingRect().adjusted(inset, inset, -inset, -inset), QStringLiteral("xmark"),
                  QColor::fromRgbF(1, 1, 1, m_hovering ? 0.9f : 0.45f));
    painter->restore();
}

void CloseButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    update();
}

void CloseButton::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(true);
}

void CloseButton::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(false);
}

void CloseButton::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Taking the press keeps it from the banner below, which would activate.
    event->accept();
}

void CloseButton::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (boundingRect().contains(event->pos()) && m_action)
        m_action();
}
