#include "Support/RepeatingTimer.h"

#include <algorithm>

RepeatingTimer::RepeatingTimer(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
}

RepeatingTimer::~RepeatingTimer()
{
    stop();
}

void RepeatingTimer::start(double intervalSeconds, std::function<void()> tick)
{
    stop();
    m_interval = intervalSeconds;
    m_onFrames = false;
    m_tick = std::move(tick);
    arm(m_scheduler.monotonicNow().addMSecs(std::max<qint64>(1, Scheduler::millisecondsFor(m_interval))));
}

void RepeatingTimer::startFrames(std::function<void()> tick)
{
    stop();
    m_interval = 1 / Scheduler::framesPerSecond;
    m_onFrames = true;
    m_tick = std::move(tick);
    arm(m_scheduler.nextFrame());
}

void RepeatingTimer::stop()
{
    if (m_token != 0)
        m_scheduler.cancel(m_token);
    m_token = 0;
}

void RepeatingTimer::arm(MonotonicTime deadline)
{
    m_token = m_scheduler.scheduleAt(deadline, [this, deadline] {
        const MonotonicTime next = deadline.addMSecs(std::max<qint64>(1, Scheduler::millisecondsFor(m_interval)));
        const MonotonicTime now = m_scheduler.monotonicNow();
        // Re-arm before ticking: the tick may stop or restart the timer. A
        // late tick is followed at once, or frames by the next frame.
        if (next >= now)
            arm(next);
        else
            arm(m_onFrames ? m_scheduler.nextFrame() : now);
        auto tick = m_tick;
        tick();
    });
}
