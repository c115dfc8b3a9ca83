#pragma once

#include "Support/MonotonicTime.h"
#include "Support/Observers.h"

#include <QDateTime>

#include <functional>
#include <utility>

// The clocks and the main-thread timers of the app. Models read the time and
// schedule work only through a Scheduler (QtScheduler in the app), so tests
// drive time by hand (ManualScheduler) and time-dependent rules run instantly
// and exactly. Delay and RepeatingTimer are the owner-held uses of it.
//
// There are two clocks. The wall clock (`now()`) is the date and time the
// user reads; it can step (set by hand, by time synchronisation, or moved on
// by a sleep). The monotonic clock (`monotonicNow()`) only runs forward and
// measures every duration: delays, timeouts, animations, a countdown.
class Scheduler {
public:
    using Token = quint64;
    // The frame rate of every animation: one frame per refresh of a common
    // display.
    static constexpr double framesPerSecond = 60;

    virtual ~Scheduler() = default;

    // The wall clock: for what the user reads and for calendar boundaries.
    virtual QDateTime now() const = 0;
    // The monotonic clock: for durations.
    virtual MonotonicTime monotonicNow() const = 0;
    double secondsSince(MonotonicTime start) const { return start.secondsTo(monotonicNow()); }
    // A delay in whole milliseconds, rounded up: 0 for a delay that is
    // negative or not a number, at most about 23 days.
    static qint64 millisecondsFor(double seconds);
    // The monotonic moment `seconds` from now; at once for a delay that is
    // negative or not a number, and at most about 23 days ahead.
    MonotonicTime deadlineAfter(double seconds) const;
    // The monotonic reading at which the wall clock reads (or read) `moment`,
    // as the two clocks stand now: for a wall time that arrives from outside.
    MonotonicTime monotonicAt(const QDateTime &moment) const { return monotonicNow().addMSecs(now().msecsTo(moment)); }

    // Runs `work` on the main thread once the monotonic clock reads
    // `deadline` or later. Returns a token for cancel(); tokens are never 0.
    virtual Token scheduleAt(MonotonicTime deadline, std::function<void()> work) = 0;
    // Runs `work` on the main thread once the wall clock reads `deadline` or
    // later: never earlier, and re-armed after each step of the wall clock.
    virtual Token scheduleAt(const QDateTime &deadline, std::function<void()> work) = 0;
    Token scheduleAfter(double seconds, std::function<void()> work) { return scheduleAt(deadlineAfter(seconds), std::move(work)); }
    // The deadline of the first frame of an animation that starts now: one
    // frame ahead. The app's scheduler puts frames on one grid of its clock
    // instead, so that animations that run at once tick in the same pass,
    // as on one display, and paint together.
    virtual MonotonicTime nextFrame() const;
    // Frame `index` of frames one frame interval apart from `start`, on
    // whole milliseconds: where frames drawn ahead are shown.
    static MonotonicTime frameAt(MonotonicTime start, int index);

    // Calls `observer` on the main thread after each step of the wall clock
    // against the monotonic clock (the time set, or a wake from sleep), once
    // the wall deadlines are re-armed: for code that derived something from
    // the wall time (today's date, the next full hour).
    [[nodiscard]] Subscription observeWallClockSteps(std::function<void()> observer) { return m_stepObservers.add(std::move(observer)); }

    // Forgets scheduled work that has not run yet. Unknown tokens are
    // ignored.
    void cancel(Token token) { cancelWork(token); }

protected:
    Token nextToken() { return m_nextToken++; }
    virtual void cancelWork(Token token) = 0;
    // Tells the observers that the wall clock stepped.
    void notifyWallClockStep() { m_stepObservers.notify(); }

private:
    Token m_nextToken = 1;
    Observers<> m_stepObservers;
};
