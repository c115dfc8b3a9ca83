#pragma once

#include "Support/Scheduler.h"

#include <functional>

// A periodic timer on the main thread (monotonic clock), one per purpose.
// Each tick is scheduled from the previous deadline, so ticks do not drift.
class RepeatingTimer {
public:
    explicit RepeatingTimer(Scheduler &scheduler);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer &) = delete;
    RepeatingTimer &operator=(const RepeatingTimer &) = delete;

    void start(double intervalSeconds, std::function<void()> tick);
    // Ticks at the frame rate, on the scheduler's frames (nextFrame()).
    void startFrames(std::function<void()> tick);
    void stop();
    bool isActive() const { return m_token != 0; }
    double interval() const { return m_interval; }

private:
    void arm(MonotonicTime deadline);

    Scheduler &m_scheduler;
    Scheduler::Token m_token = 0;
    double m_interval = 0;
    bool m_onFrames = false;
    std::function<void()> m_tick;
};
