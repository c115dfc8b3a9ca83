#pragma once

#include "Support/MonotonicTime.h"
#include "Support/RepeatingTimer.h"
#include "Support/Scheduler.h"

#include <functional>

// The press look of the media buttons: the label shrinks to 0.86 about its
// centre while pressed and springs back on release. The scale is a pure
// function of the time since the last change, played on a frame tick that
// runs only while it moves.
class PressScaleStyle {
public:
    static constexpr double pressedScale = 0.86;
    static constexpr double springResponse = 0.25;
    static constexpr double springDamping = 0.6;
    // The spring has come to rest (within a ten-thousandth) by then.
    static constexpr double settleDuration = 0.6;

    PressScaleStyle(Scheduler &scheduler, std::function<void()> frame);

    // The scale `elapsed` seconds after a change from `from` towards the
    // scale of `pressed`.
    static double scale(double from, bool pressed, double elapsed);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    double scale() const;
    bool isMoving() const { return m_frames.isActive(); }

private:
    Scheduler &m_scheduler;
    std::function<void()> m_frame;
    bool m_pressed = false;
    double m_from = 1;
    MonotonicTime m_since;
    RepeatingTimer m_frames;
};
