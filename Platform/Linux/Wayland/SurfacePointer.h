#pragma once

#include "Platform/Pointer.h"
#include "Support/Observers.h"

#include <QObject>
#include <QRect>

class QWindow;

// The pointer as a Wayland compositor shows it to a program: only over the
// program's own surfaces while they take pointer events, from their entering,
// moving and leaving. Over the app's panels its position is the panel's
// frame (where it was placed) plus the point within it; elsewhere, the app's
// other windows included, whose place no one tells, it is out of sight (no
// position). Needs a QGuiApplication.
class SurfacePointer final : public QObject, public Pointer {
    Q_OBJECT
public:
    // Where the panel in a window was placed; none for a window that is no
    // panel.
    using PanelFrame = std::function<std::optional<QRect>(const QWindow &)>;

    explicit SurfacePointer(PanelFrame panelFrame);
    ~SurfacePointer() override;

    Reach reach() const override { return Reach::ownWindows; }
    std::optional<QPoint> position() const override { return m_position; }
    [[nodiscard]] std::optional<Subscription> observeMotion(std::function<void()> handler) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void queueNotification();

    const PanelFrame m_panelFrame;
    std::optional<QPoint> m_position;
    // The window the pointer is over.
    const QObject *m_over = nullptr;
    // Motion comes in bursts; the handlers run once per turn.
    bool m_queued = false;
    Observers<> m_motion;
};
