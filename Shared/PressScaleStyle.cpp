#include "Shared/PressScaleStyle.h"

#include "Support/Spring.h"

namespace {

const Spring &pressSpring()
{
    static const Spring spring(PressScaleStyle::springResponse, PressScaleStyle::springDamping);
    return spring;
}

} // namespace

PressScaleStyle::PressScaleStyle(Scheduler &scheduler, std::function<void()> frame)
    : m_scheduler(scheduler)
    , m_frame(std::move(frame))
    , m_frames(scheduler)
{
}

double PressScaleStyle::scale(double from, bool pressed, double elapsed)
{
    const double to = pressed ? pressedScale : 1;
    return from + (to - from) * pressSpring().factor(elapsed);
}

void PressScaleStyle::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    // A change in mid-spring starts from the scale on screen.
    m_from = scale();
    m_pressed = pressed;
    m_since = m_scheduler.monotonicNow();
    m_frames.startFrames([this] {
        if (m_scheduler.secondsSince(m_since) >= settleDuration)
            m_frames.stop();
        m_frame();
    });
    m_frame();
}

double PressScaleStyle::scale() const
{
    if (!m_frames.isActive())
        return m_pressed ? pressedScale : 1;
    return scale(m_from, m_pressed, m_scheduler.secondsSince(m_since));
}
