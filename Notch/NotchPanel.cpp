#include "Notch/NotchPanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

NotchPanel::NotchPanel(const QRect &frame, QGraphicsScene *scene, WindowServer &windowServer, QBindable<bool> hasCompositor)
    : Panel(frame, scene, windowServer, hasCompositor, Input::window)
{
    setMouseTracking(true);
}

void NotchPanel::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouseEvents = ignores;
    // The platform window exists from the first show on; before that the
    // flag is applied when it is created.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, ignores);
    else
        setWindowFlag(Qt::WindowTransparentForInput, ignores);
}

void NotchPanel::pointerRestsAt(const QPoint &globalPosition)
{
    const QPointF local = viewport()->mapFromGlobal(QPointF(globalPosition));
    QMouseEvent move(QEvent::MouseMove, local, QPointF(globalPosition), Qt::NoButton, QGuiApplication::mouseButtons(),
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(viewport(), &move);
}

void NotchPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onLeftMouseDown)
        onLeftMouseDown();
    if (event->button() == Qt::RightButton && onRightMouseDown && onRightMouseDown(event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}
