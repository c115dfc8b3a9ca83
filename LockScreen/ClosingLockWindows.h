#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class LockScreenWindow;

// Lock-screen windows on their way out, owned to their end: each fades out,
// closes when its fade ends and is erased on the next turn of the event loop
// (never from inside its own frame). Their views read their owner's state
// and scheduler: those still here when the owner goes are deleted with it.
// Main thread only.
class ClosingLockWindows {
public:
    // `closed`: a window's fade ended and it closed.
    explicit ClosingLockWindows(std::function<void()> closed);
    ~ClosingLockWindows();
    ClosingLockWindows(const ClosingLockWindows &) = delete;
    ClosingLockWindows &operator=(const ClosingLockWindows &) = delete;

    void fadeOut(std::unique_ptr<LockScreenWindow> window, double duration);
    // A window is still on screen, fading out.
    bool isFadingOut() const;

private:
    struct Closing {
        std::unique_ptr<LockScreenWindow> window;
        bool isClosed = false;
    };

    std::function<void()> m_closed;
    std::vector<Closing> m_windows;
    // Declared last, destroyed first: a posted erase finds nothing.
    QObject m_context;
};
