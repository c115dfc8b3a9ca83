#pragma once

#include "Support/Scheduler.h"

#include <QDateTime>

#include <functional>
#include <memory>

// The production scheduler: the system's clocks and Qt timers (which run on
// the monotonic clock) on the main thread. Work it runs must not destroy it.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    QDateTime now() const override;
    MonotonicTime monotonicNow() const override;
    Token scheduleAt(MonotonicTime deadline, std::function<void()> work) override;
    Token scheduleAt(const QDateTime &deadline, std::function<void()> work) override;
    // The next whole multiple of the frame interval on the monotonic clock.
    MonotonicTime nextFrame() const override;

    // Re-arms the wall deadlines against the wall clock and tells the
    // observers. The platform calls it when the system time is set and when
    // the computer wakes (the monotonic clock stands still during sleep).
    void wallClockStepped();

private:
    void cancelWork(Token token) override;

    struct Private;
    std::unique_ptr<Private> d;
};
