#include "LockScreen/LockScreenPanel.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QResizeEvent>

LockScreenPanel::LockScreenPanel(const QRect &frame, QGraphicsItem *root, AppModel &model, Mouse mouse)
    : Panel(frame, new QGraphicsScene, model, mouse == Mouse::takes ? Input::silhouette : Input::none)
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
