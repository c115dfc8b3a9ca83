#include "Platform/Linux/Wayland/SurfacePointer.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

SurfacePointer::SurfacePointer(PanelFrame panelFrame)
    : m_panelFrame(std::move(panelFrame))
{
    QCoreApplication::instance()->installEventFilter(this);
}

SurfacePointer::~SurfacePointer() = default;

std::optional<Subscription> SurfacePointer::observeMotion(std::function<void()> handler)
{
    return m_motion.add(std::move(handler));
}

bool SurfacePointer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWindowType() || (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::MouseMove))
        return false;
    const auto &window = static_cast<const QWindow &>(*watched);
    if (type == QEvent::Leave) {
        // A leave of a window the pointer has already left for another one
        // of ours comes after the other's enter.
        if (m_over != &window)
            return false;
        m_over = nullptr;
        m_position.reset();
    } else {
        m_over = &window;
        const std::optional<QRect> frame = m_panelFrame(window);
        m_position = frame ? std::optional(frame->topLeft() + static_cast<const QSinglePointEvent &>(*event).position().toPoint()) : std::nullopt;
    }
    queueNotification();
    return false;
}

void SurfacePointer::queueNotification()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        m_motion.notify();
    });
}
