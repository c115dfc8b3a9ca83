#include "Shared/FrameClock.h"

#include "Shared/FrameTicks.h"

#include <algorithm>
#include <utility>

FrameClock::FrameClock(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
    clocks().push_back(this);
}

FrameClock::~FrameClock()
{
    std::erase(clocks(), this);
    if (m_token)
        m_scheduler.cancel(m_token);
    for (FrameTicks *ticks : std::exchange(m_ticks, {}))
        ticks->clockGone();
}

void FrameClock::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_visible) {
        // Frames kept ahead may have gone with the window: each animation
        // draws again from the next frame.
        for (FrameTicks *ticks : m_ticks)
            ticks->m_due = m_scheduler.nextFrame();
    }
    rearm();
}

void FrameClock::atPassEnd(const void *key, std::function<void()> handOver)
{
    if (!m_inPass) {
        handOver();
        return;
    }
    forget(key);
    m_handOvers.emplace_back(key, std::move(handOver));
}

void FrameClock::forget(const void *key)
{
    std::erase_if(m_handOvers, [key](const auto &entry) { return entry.first == key; });
}

void FrameClock::add(FrameTicks &ticks)
{
    m_ticks.push_back(&ticks);
    rearm();
}

void FrameClock::remove(FrameTicks &ticks)
{
    std::erase(m_ticks, &ticks);
    rearm();
}

void FrameClock::rearm()
{
    // Within a pass, armed once at its end.
    if (m_inPass)
        return;
    std::optional<MonotonicTime> earliest;
    if (m_visible) {
        for (const FrameTicks *ticks : m_ticks) {
            if (ticks->isActive() && (!earliest || ticks->due() < *earliest))
                earliest = ticks->due();
        }
    }
    if (earliest && m_token && m_armedFor == *earliest)
        return;
    if (m_token)
        m_scheduler.cancel(m_token);
    m_token = 0;
    if (!earliest)
        return;
    m_armedFor = *earliest;
    m_token = m_scheduler.scheduleAt(*earliest, [this] {
        m_token = 0;
        passWithOthers();
    });
}

std::vector<FrameClock *> &FrameClock::clocks()
{
    static std::vector<FrameClock *> all;
    return all;
}

void FrameClock::passWithOthers()
{
    const MonotonicTime now = m_scheduler.monotonicNow();
    // Frames drawn ahead are refilled in the same pass as the others when
    // they would be due soon, so that the animations of a panel, and the
    // panels of every display, wake the app together: after one such pass
    // their clocks keep in step.
    const MonotonicTime horizon = now.addMSecs(Scheduler::millisecondsFor(gatherWithin));
    std::vector<FrameClock *> others;
    for (FrameClock *clock : clocks()) {
        if (clock != this && &clock->m_scheduler == &m_scheduler && clock->m_token && clock->m_armedFor <= horizon)
            others.push_back(clock);
    }
    pass(now, horizon);
    for (FrameClock *clock : others) {
        // A pass may end another panel's clock, or run it.
        if (std::find(clocks().begin(), clocks().end(), clock) == clocks().end() || !clock->m_token || clock->m_armedFor > horizon)
            continue;
        m_scheduler.cancel(std::exchange(clock->m_token, 0));
        clock->pass(now, horizon);
    }
}

void FrameClock::pass(MonotonicTime now, MonotonicTime horizon)
{
    std::vector<FrameTicks *> due;
    for (FrameTicks *ticks : m_ticks) {
        if (ticks->isActive() && ticks->due() <= horizon)
            due.push_back(ticks);
    }
    m_inPass = true;
    for (FrameTicks *ticks : due) {
        // A tick may stop, or let go of, another.
        if (std::find(m_ticks.begin(), m_ticks.end(), ticks) != m_ticks.end() && ticks->isActive())
            ticks->tick(now);
    }
    m_inPass = false;
    for (auto &[key, handOver] : std::exchange(m_handOvers, {}))
        handOver();
    rearm();
}
