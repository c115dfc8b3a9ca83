#include "Shared/FrameTicks.h"

#include "Shared/FrameClock.h"

#include <algorithm>

FrameTicks::FrameTicks(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
}

FrameTicks::~FrameTicks()
{
    if (m_clock)
        m_clock->remove(*this);
}

FrameClock &FrameTicks::clock()
{
    if (!m_clock)
        follow(nullptr);
    return *m_clock;
}

void FrameTicks::follow(FrameClock *clock)
{
    if (!clock) {
        if (!m_ownClock)
            m_ownClock = std::make_unique<FrameClock>(m_scheduler);
        clock = m_ownClock.get();
    }
    if (clock == m_clock)
        return;
    if (m_clock)
        m_clock->remove(*this);
    m_clock = clock;
    // What was drawn ahead went with the old clock's panel.
    m_due = m_scheduler.nextFrame();
    m_clock->add(*this);
}

void FrameTicks::clockGone()
{
    m_clock = nullptr;
    follow(nullptr);
}

void FrameTicks::start(Tick tick)
{
    m_tick = std::move(tick);
    if (m_active)
        return;
    m_active = true;
    if (!m_clock)
        follow(nullptr);
    m_due = m_scheduler.nextFrame();
    m_clock->rearm();
}

void FrameTicks::stop()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_clock)
        m_clock->rearm();
}

void FrameTicks::redrawSoon()
{
    if (!m_active)
        return;
    m_due = std::min(m_due, m_scheduler.nextFrame());
    m_clock->rearm();
}

void FrameTicks::tick(MonotonicTime frame)
{
    m_nextTick.reset();
    // Copied: the tick may start the ticks again with another.
    const Tick tick = m_tick;
    tick(frame);
    if (!m_active)
        return;
    const MonotonicTime next = m_scheduler.nextFrame();
    m_due = m_nextTick ? std::max(next, *m_nextTick) : next;
}
