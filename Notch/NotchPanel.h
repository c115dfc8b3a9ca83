#pragma once

#include "Platform/Pointer.h"
#include "Shared/Panel.h"

#include <functional>

class QGraphicsScene;

// The window of one notch: a panel that hangs from the top edge of its
// screen, above the top panel. It is placed once and never moved or resized;
// the visible notch is the silhouette drawn in its scene.
//
// Clicks pass through it to whatever lies below while it ignores mouse
// events (an empty X11 input shape). Where the pointer is seen only over the
// app's own windows (Wayland, natively or through XWayland) the panel takes
// pointer events on its silhouette at all times instead, and clicks pass
// through around it.
class NotchPanel : public Panel {
    Q_OBJECT
public:
    // `frame` in the desktop's global coordinates; the scene fills it.
    NotchPanel(const QRect &frame, QGraphicsScene *scene, WindowServer &windowServer, QBindable<bool> hasCompositor,
               Pointer::Reach pointerReach);

    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);
    // Tells the scene that the pointer rests at `globalPosition`. A panel
    // that starts taking input hears of the pointer only when it moves next,
    // so an item the pointer reached in the motion that began the hover would
    // show its hover look only then.
    void pointerRestsAt(const QPoint &globalPosition);

    // Called on a press of the left button, before the scene sees it.
    std::function<void()> onLeftMouseDown;
    // Called on a press of the right button at a global position; returns
    // whether it took the click (the scene then does not see it).
    std::function<bool(const QPoint &globalPosition)> onRightMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_ignoresMouseEvents = false;
    // Takes pointer events on its silhouette whether it ignores them or not.
    const bool m_takesSilhouette;
};
