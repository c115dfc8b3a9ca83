#pragma once

#include "Shared/Panel.h"

class QGraphicsItem;

// A window of the lock screen (the player, a backdrop, the mute indicator),
// raised above a screen locker's windows while the session is locked. Its
// scene holds one root item, the view it shows, at the scene's origin; the
// scene follows the window's size. A panel that takes the mouse takes it on
// its silhouette only.
class LockScreenPanel : public Panel {
    Q_OBJECT
public:
    enum class Mouse { takes, ignores };

    // `frame` in the desktop's global coordinates. The panel takes `root`.
    LockScreenPanel(const QRect &frame, QGraphicsItem *root, WindowServer &windowServer, QBindable<bool> hasCompositor, Mouse mouse);
    ~LockScreenPanel() override;

    QGraphicsItem *root() const { return m_root; }
    // Moves and resizes the window; the scene follows.
    void setFrame(const QRect &frame);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QGraphicsItem *m_root;
};
