#pragma once

#include <functional>
#include <memory>

class FrameAnimation;
class LockScreenPanel;
class Scheduler;

// A lock-screen panel and its opacity animation. Main thread only.
class LockScreenWindow {
public:
    LockScreenWindow(Scheduler &scheduler, std::unique_ptr<LockScreenPanel> panel);
    ~LockScreenWindow();
    LockScreenWindow(const LockScreenWindow &) = delete;
    LockScreenWindow &operator=(const LockScreenWindow &) = delete;

    LockScreenPanel &panel() const { return *m_panel; }
    // Fades the window to `opacity` over `duration` seconds, from where it
    // is; `done` runs when it gets there. A fade replaces the one before.
    void fade(double opacity, double duration, std::function<void()> done = {});

private:
    Scheduler &m_scheduler;
    std::unique_ptr<LockScreenPanel> m_panel;
    std::unique_ptr<FrameAnimation> m_fade;
};
