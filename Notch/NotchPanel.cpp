#include "Notch/NotchPanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Where the pointer is seen only over the app's windows, the panel takes
// pointer events on its silhouette at all times, to see it arrive.
Panel::Input inputFor(Pointer::Reach pointerReach)
{
    return pointerReach == Pointer::Reach::ownWindows ? Panel::Input::silhouette : Panel::Input::window;
}

} // namespace

NotchPanel::NotchPanel(const QRect &frame, QGraphicsScene *scene, WindowServer &windowServer, QBindable<bool> hasCompositor,
                       Pointer::Reach pointerReach)
    : Panel(frame, scene, windowServer, hasCompositor, inputFor(pointerReach))
    , m_takesSilhouette(inputFor(pointerReach) == Input::silhouette)
{
    setMouseTracking(true);
}

void NotchPanel::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouseEvents = ignores;
    if (m_takesSilhouette)
        return;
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
