#include "LockScreen/LockScreenPanel.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QResizeEvent>

LockScreenPanel::LockScreenPanel(const QRect &frame, QGraphicsItem *root, WindowServer &windowServer, QBindable<bool> hasCompositor, Mouse mouse)
    : Panel(frame, new QGraphicsScene, windowServer, hasCompositor, mouse == Mouse::takes ? Input::silhouette : Input::none)
    , m_root(root)
{
    scene()->setParent(this);
    scene()->addItem(root);
    setMouseTracking(mouse == Mouse::takes);
}

LockScreenPanel::~LockScreenPanel() = default;

void LockScreenPanel::setFrame(const QRect &frame)
{
    setGeometry(frame);
    setFixedSize(frame.size());
    setSceneRect(QRectF(QPointF(0, 0), frame.size()));
}

void LockScreenPanel::resizeEvent(QResizeEvent *event)
{
    setSceneRect(QRectF(QPointF(0, 0), event->size()));
    QGraphicsView::resizeEvent(event);
}
