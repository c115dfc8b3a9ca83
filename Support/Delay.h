#pragma once

#include "Support/Scheduler.h"

#include <QDateTime>

#include <functional>

// One cancellable delayed call per purpose: starting it again cancels the
// call still pending. Destroying it cancels too, so work never outlives its
// owner.
class Delay {
public:
    explicit Delay(Scheduler &scheduler);
    ~Delay();
    Delay(const Delay &) = delete;
    Delay &operator=(const Delay &) = delete;

    // After `seconds` on the monotonic clock.
    void start(double seconds, std::function<void()> work);
    void startAt(MonotonicTime deadline, std::function<void()> work);
    // At a moment of the wall clock, never earlier.
    void startAt(const QDateTime &deadline, std::function<void()> work);
    void cancel();
    bool isPending() const { return m_token != 0; }

private:
    std::function<void()> clearingToken(std::function<void()> work);

    Scheduler &m_scheduler;
    Scheduler::Token m_token = 0;
};
