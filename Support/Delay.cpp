#include "Support/Delay.h"

Delay::Delay(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
}

Delay::~Delay()
{
    cancel();
}

void Delay::start(double seconds, std::function<void()> work)
{
    startAt(m_scheduler.deadlineAfter(seconds), std::move(work));
}

void Delay::startAt(MonotonicTime deadline, std::function<void()> work)
{
    cancel();
    m_token = m_scheduler.scheduleAt(deadline, clearingToken(std::move(work)));
}

void Delay::startAt(const QDateTime &deadline, std::function<void()> work)
{
    cancel();
    m_token = m_scheduler.scheduleAt(deadline, clearingToken(std::move(work)));
}

std::function<void()> Delay::clearingToken(std::function<void()> work)
{
    return [this, work = std::move(work)] {
        m_token = 0;
        work();
    };
}

void Delay::cancel()
{
    if (m_token != 0)
        m_scheduler.cancel(m_token);
    m_token = 0;
}
