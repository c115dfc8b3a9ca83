#pragma once

#include "Support/Delay.h"

#include <QList>
#include <QObject>

#include <functional>

class QWindow;
class Scheduler;

// Calls `drawn` once, on the main thread, right after the first of
// `windows` has been drawn. The toolkit draws a window as it handles its
// exposure, so a call queued then runs once that drawing has gone out to
// the display server. A window that is never exposed (hidden from the start
// under a full-screen one) holds nothing back for longer than longestWait;
// without windows the call comes at the next turn of the event loop.
class FirstFrame : public QObject {
public:
    static constexpr double longestWait = 1.0;

    FirstFrame(const QList<QWindow *> &windows, Scheduler &scheduler, std::function<void()> drawn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void callSoon();

    std::function<void()> m_drawn;
    bool m_called = false;
    Delay m_longestWait;
};
