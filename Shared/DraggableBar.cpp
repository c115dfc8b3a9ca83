#include "Shared/DraggableBar.h"

#include <QGraphicsSceneMouseEvent>

DraggableBar::DraggableBar(double height, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_height(height)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void DraggableBar::setWidth(double width)
{
    if (width == m_width)
        return;
    prepareGeometryChange();
    m_width = width;
}

QRectF DraggableBar::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

void DraggableBar::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Taking the press makes this bar the grabber of the moves that follow.
    event->accept();
    // A plain click counts as a drag: its press is the first move.
    dragMoved(event->pos().x());
}

void DraggableBar::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    dragMoved(event->pos().x());
}

void DraggableBar::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    dragEnded(event->pos().x());
}
