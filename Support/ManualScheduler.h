#pragma once

#include "Support/Scheduler.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A scheduler whose clocks move only when a test moves them. Work due at the
// same instant runs in the order it was scheduled.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(const QDateTime &start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ~ManualScheduler() override;

    QDateTime now() const override { return m_now; }
    MonotonicTime monotonicNow() const override { return m_monotonic; }
    Token scheduleAt(MonotonicTime deadline, std::function<void()> work) override;
    Token scheduleAt(const QDateTime &deadline, std::function<void()> work) override;

    // Moves both clocks forward, running every piece of work that falls due
    // on the way at its own time. advance(0) runs work that is due now.
    void advance(double seconds);
    // Moves both clocks forward until the wall clock reads `target`.
    void advanceTo(const QDateTime &target);
    // Steps the wall clock alone (the time set by hand or by time
    // synchronisation): wall deadlines are re-armed against it and the step
    // observers called; work that falls due runs at the next advance.
    void setNow(const QDateTime &now);
    int pendingCount() const;

private:
    struct Entry;
    void cancelWork(Token token) override;
    void advanceMSecs(qint64 msecs);
    Token add(MonotonicTime due, std::optional<QDateTime> wallDeadline, std::function<void()> work);

    QDateTime m_now;
    MonotonicTime m_monotonic;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
