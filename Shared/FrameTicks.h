#pragma once

#include "Support/MonotonicTime.h"
#include "Support/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>

class FrameClock;

// An animation's frame ticks, one handle per animation. It ticks from the
// frame clock of the panel that shows it (follow()), or, in no panel's
// scene, from a clock of its own on the scheduler's frame grid. Each tick
// gets the time of the frame it draws; a tick that drew frames ahead says
// when it needs the next (nextTickAt()), which then need not come at the
// next frame.
class FrameTicks {
public:
    using Tick = std::function<void(MonotonicTime frame)>;

    explicit FrameTicks(Scheduler &scheduler);
    ~FrameTicks();
    FrameTicks(const FrameTicks &) = delete;
    FrameTicks &operator=(const FrameTicks &) = delete;

    // Ticks from the next frame on; a running one keeps its tick.
    void start(Tick tick);
    void stop();
    bool isActive() const { return m_active; }
    // The frames drawn ahead are stale (the animation changed, what lies
    // beneath it changed): the next tick comes at the next frame.
    void redrawSoon();
    // Within a tick: the next tick need not come before `at`.
    void nextTickAt(MonotonicTime at) { m_nextTick = at; }

    // Ticks from `clock` from now on, or from a clock of its own with none.
    // The clock outlives the ticks or lets go of them first.
    void follow(FrameClock *clock);
    // The clock it ticks from (its own until it follows another).
    FrameClock &clock();
    Scheduler &scheduler() const { return m_scheduler; }

private:
    friend class FrameClock;

    // When the next tick is due.
    MonotonicTime due() const { return m_due; }
    void tick(MonotonicTime frame);
    // The clock goes: back to a clock of its own.
    void clockGone();

    Scheduler &m_scheduler;
    std::unique_ptr<FrameClock> m_ownClock;
    FrameClock *m_clock = nullptr;
    Tick m_tick;
    bool m_active = false;
    MonotonicTime m_due;
    std::optional<MonotonicTime> m_nextTick;
};
