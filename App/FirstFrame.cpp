#include "App/FirstFrame.h"

#include <QEvent>
#include <QWindow>

FirstFrame::FirstFrame(const QList<QWindow *> &windows, Scheduler &scheduler, std::function<void()> drawn)
    : m_drawn(std::move(drawn))
    , m_longestWait(scheduler)
{
    for (QWindow *window : windows)
        window->installEventFilter(this);
    if (windows.isEmpty())
        callSoon();
    else
        m_longestWait.start(longestWait, [this] { callSoon(); });
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the window handles it: the call queued now comes after the
    // drawing the exposure brings.
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
        callSoon();
    return false;
}

void FirstFrame::callSoon()
{
    if (std::exchange(m_called, true))
        return;
    m_longestWait.cancel();
    QMetaObject::invokeMethod(this, [this] { m_drawn(); }, Qt::QueuedConnection);
}
