#pragma once

#include "Support/MonotonicTime.h"
#include "Support/Scheduler.h"

#include <functional>
#include <vector>

class FrameTicks;

// The frames of one panel's animations. Every animation of the panel's scene
// ticks from it (FrameTicks), all in one pass: those drawn by the scene
// each frame, on the scheduler's frame grid; those whose frames went ahead
// to the window system (an overlay that keeps frames), only when the frames
// they drew run low. What the pass drew goes to the window system at its
// end, in one hand-over per overlay. The clocks of the panels on other
// displays pass with it when theirs are due soon, so that the panels wake
// the app together. The clock stops while the panel cannot
// be seen (hidden, or its window not exposed: an output asleep or covered)
// and the animations pick up where their time stands when it can again.
// Main thread only.
class FrameClock {
public:
    // An animation that drew frames ahead ticks again this long before they
    // run out.
    static constexpr double refillMargin = 0.25;
    // A pass takes with it every tick due within this long, and the passes
    // of the other panels' clocks: animations that drew ahead at different
    // moments come to tick together.
    static constexpr double gatherWithin = 0.5;

    explicit FrameClock(Scheduler &scheduler);
    // The animations that tick from it tick on their own from then on.
    ~FrameClock();
    FrameClock(const FrameClock &) = delete;
    FrameClock &operator=(const FrameClock &) = delete;

    Scheduler &scheduler() const { return m_scheduler; }

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // Within a pass, `handOver` runs once at its end, after every tick of
    // the pass; outside one, at once. The same key given twice in a pass
    // runs once (its last); forget() drops a key's.
    void atPassEnd(const void *key, std::function<void()> handOver);
    void forget(const void *key);

private:
    friend class FrameTicks;

    void add(FrameTicks &ticks);
    void remove(FrameTicks &ticks);
    // Arms the next pass for the earliest tick due.
    void rearm();
    // This clock's pass, and those of the other clocks due by its horizon.
    void passWithOthers();
    void pass(MonotonicTime now, MonotonicTime horizon);
    // Every clock of the process.
    static std::vector<FrameClock *> &clocks();

    Scheduler &m_scheduler;
    std::vector<FrameTicks *> m_ticks;
    Scheduler::Token m_token = 0;
    MonotonicTime m_armedFor;
    bool m_visible = true;
    bool m_inPass = false;
    std::vector<std::pair<const void *, std::function<void()>>> m_handOvers;
};
