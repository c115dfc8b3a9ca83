#include "Support/ManualScheduler.h"

#include <algorithm>

struct ManualScheduler::Entry {
    Token token;
    MonotonicTime due;
    std::optional<QDateTime> wallDeadline;
    std::function<void()> work;
};

ManualScheduler::ManualScheduler(const QDateTime &start)
    : m_now(start)
{
}

ManualScheduler::~ManualScheduler() = default;

Scheduler::Token ManualScheduler::add(MonotonicTime due, std::optional<QDateTime> wallDeadline, std::function<void()> work)
{
    const Token token = nextToken();
    m_entries.push_back(std::make_unique<Entry>(Entry{token, due, std::move(wallDeadline), std::move(work)}));
    return token;
}

Scheduler::Token ManualScheduler::scheduleAt(MonotonicTime deadline, std::function<void()> work)
{
    return add(deadline, std::nullopt, std::move(work));
}

Scheduler::Token ManualScheduler::scheduleAt(const QDateTime &deadline, std::function<void()> work)
{
    return add(monotonicAt(deadline), deadline, std::move(work));
}

void ManualScheduler::cancelWork(Token token)
{
    std::erase_if(m_entries, [token](const auto &entry) { return entry->token == token; });
}

void ManualScheduler::advance(double seconds)
{
    advanceMSecs(millisecondsFor(seconds));
}

void ManualScheduler::advanceTo(const QDateTime &target)
{
    advanceMSecs(std::max<qint64>(0, m_now.msecsTo(target)));
}

void ManualScheduler::advanceMSecs(qint64 msecs)
{
    const MonotonicTime target = m_monotonic.addMSecs(msecs);
    auto moveTo = [this](MonotonicTime time) {
        if (time <= m_monotonic)
            return;
        m_now = m_now.addMSecs(m_monotonic.msecsTo(time));
        m_monotonic = time;
    };
    for (;;) {
        auto due = std::min_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
            return a->due != b->due ? a->due < b->due : a->token < b->token;
        });
        if (due == m_entries.end() || (*due)->due > target)
            break;
        std::unique_ptr<Entry> entry = std::move(*due);
        m_entries.erase(due);
        moveTo(entry->due);
        entry->work();
    }
    moveTo(target);
}

void ManualScheduler::setNow(const QDateTime &now)
{
    m_now = now;
    for (const auto &entry : m_entries) {
        if (entry->wallDeadline)
            entry->due = monotonicAt(*entry->wallDeadline);
    }
    notifyWallClockStep();
}

int ManualScheduler::pendingCount() const
{
    return static_cast<int>(m_entries.size());
}
