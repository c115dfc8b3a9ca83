#include "Support/WallClockWatch.h"

WallClockWatch::WallClockWatch(Scheduler &scheduler, std::function<void()> onStep)
    : m_scheduler(scheduler)
    , m_token(scheduler.observeWallClockSteps(std::move(onStep)))
{
}

WallClockWatch::~WallClockWatch()
{
    m_scheduler.cancel(m_token);
}
