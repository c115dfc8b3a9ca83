#include "LockScreen/LockScreenWindow.h"

#include "LockScreen/LockScreenPanel.h"
#include "Support/FrameAnimation.h"

LockScreenWindow::LockScreenWindow(Scheduler &scheduler, std::unique_ptr<LockScreenPanel> panel)
    : m_scheduler(scheduler)
    , m_panel(std::move(panel))
{
}

LockScreenWindow::~LockScreenWindow() = default;

void LockScreenWindow::fade(double opacity, double duration, std::function<void()> done)
{
    const double from = m_panel->windowOpacity();
    m_fade = std::make_unique<FrameAnimation>(m_scheduler, duration, [this, from, opacity, done = std::move(done)] {
        const double progress = m_fade->progress();
        m_panel->setWindowOpacity(from + (opacity - from) * progress);
        if (progress >= 1 && done)
            done();
    });
    m_fade->start();
}
