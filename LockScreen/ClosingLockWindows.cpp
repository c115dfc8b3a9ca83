#include "LockScreen/ClosingLockWindows.h"

#include "LockScreen/LockScreenPanel.h"
#include "LockScreen/LockScreenWindow.h"

#include <QMetaObject>

#include <algorithm>

ClosingLockWindows::ClosingLockWindows(std::function<void()> closed)
    : m_closed(std::move(closed))
{
}

ClosingLockWindows::~ClosingLockWindows() = default;

void ClosingLockWindows::fadeOut(std::unique_ptr<LockScreenWindow> window, double duration)
{
    LockScreenWindow *leaving = window.get();
    m_windows.push_back(Closing{std::move(window)});
    leaving->fade(0, duration, [this, leaving] {
        leaving->panel().close();
        const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const Closing &closing) { return closing.window.get() == leaving; });
        found->isClosed = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this, leaving] { std::erase_if(m_windows, [&](const Closing &closing) { return closing.window.get() == leaving; }); },
            Qt::QueuedConnection);
        m_closed();
    });
}

bool ClosingLockWindows::isFadingOut() const
{
    return std::any_of(m_windows.begin(), m_windows.end(), [](const Closing &closing) { return !closing.isClosed; });
}
