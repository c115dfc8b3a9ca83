#pragma once

#include "Support/Scheduler.h"

#include <functional>

// Calls back after each step of the wall clock, for code that derived
// something from the wall time (today's date, the next full hour). Destroying
// it ends the calls.
class WallClockWatch {
public:
    WallClockWatch(Scheduler &scheduler, std::function<void()> onStep);
    ~WallClockWatch();
    WallClockWatch(const WallClockWatch &) = delete;
    WallClockWatch &operator=(const WallClockWatch &) = delete;

private:
    Scheduler &m_scheduler;
    Scheduler::Token m_token;
};
