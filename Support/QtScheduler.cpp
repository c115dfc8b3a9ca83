#include "Support/QtScheduler.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

// One Qt timer for all the work, armed for the earliest deadline: work that
// falls due together runs in one pass, and a frame tick costs no timer object
// of its own.
struct QtScheduler::Private {
    struct Pending {
        MonotonicTime due;
        std::optional<QDateTime> wallDeadline;
        std::function<void()> work;
    };

    explicit Private(QtScheduler *owner)
        : owner(owner)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { fire(); });
    }

    QtScheduler *owner;
    QTimer timer;
    std::unordered_map<Token, Pending> pending;
    // The deadline the timer is armed for; none while it is stopped.
    std::optional<MonotonicTime> armedFor;
    // Work is running: arming waits until the pass ends.
    bool isFiring = false;

    void arm()
    {
        if (isFiring)
            return;
        const auto earliest = std::min_element(pending.begin(), pending.end(), [](const auto &a, const auto &b) { return a.second.due < b.second.due; });
        if (earliest == pending.end()) {
            timer.stop();
            armedFor.reset();
            return;
        }
        const MonotonicTime due = earliest->second.due;
        if (armedFor == due && timer.isActive())
            return;
        armedFor = due;
        const qint64 remaining = std::max<qint64>(0, owner->monotonicNow().msecsTo(due));
        timer.start(static_cast<int>(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
    }

    void fire()
    {
        armedFor.reset();
        const MonotonicTime now = owner->monotonicNow();
        // What is due now, earliest first and in the order it was scheduled;
        // work scheduled while this runs waits for the next pass.
        std::vector<std::pair<MonotonicTime, Token>> due;
        for (const auto &[token, entry] : pending) {
            if (entry.due <= now)
                due.emplace_back(entry.due, token);
        }
        std::sort(due.begin(), due.end());
        isFiring = true;
        for (const auto &[deadline, token] : due) {
            // Earlier work may have cancelled it.
            const auto it = pending.find(token);
            if (it == pending.end())
                continue;
            Pending &entry = it->second;
            // A wall deadline goes by the wall clock alone: when the clock has
            // stepped back since it was scheduled, it waits for the rest.
            if (entry.wallDeadline && owner->now() < *entry.wallDeadline) {
                entry.due = owner->monotonicAt(*entry.wallDeadline);
                continue;
            }
            std::function<void()> work = std::move(entry.work);
            pending.erase(it);
            work();
        }
        isFiring = false;
        arm();
    }

    Token add(MonotonicTime due, std::optional<QDateTime> wallDeadline, std::function<void()> work)
    {
        const Token token = owner->nextToken();
        pending.emplace(token, Pending{due, std::move(wallDeadline), std::move(work)});
        if (!armedFor || due < *armedFor)
            arm();
        return token;
    }

    void cancel(Token token)
    {
        const auto it = pending.find(token);
        if (it == pending.end())
            return;
        const bool wasEarliest = armedFor == it->second.due;
        pending.erase(it);
        if (wasEarliest)
            arm();
    }
};

QtScheduler::QtScheduler()
    : d(std::make_unique<Private>(this))
{
}

QtScheduler::~QtScheduler() = default;

QDateTime QtScheduler::now() const
{
    return QDateTime::currentDateTime();
}

MonotonicTime QtScheduler::monotonicNow() const
{
    // CLOCK_MONOTONIC, the clock of Qt's timers.
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return MonotonicTime::fromMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

MonotonicTime QtScheduler::nextFrame() const
{
    const qint64 frame = millisecondsFor(1 / framesPerSecond);
    return MonotonicTime::fromMSecs((monotonicNow().toMSecs() / frame + 1) * frame);
}

Scheduler::Token QtScheduler::scheduleAt(MonotonicTime deadline, std::function<void()> work)
{
    return d->add(deadline, std::nullopt, std::move(work));
}

Scheduler::Token QtScheduler::scheduleAt(const QDateTime &deadline, std::function<void()> work)
{
    return d->add(monotonicAt(deadline), deadline, std::move(work));
}

void QtScheduler::wallClockStepped()
{
    for (auto &[token, entry] : d->pending) {
        if (entry.wallDeadline)
            entry.due = monotonicAt(*entry.wallDeadline);
    }
    d->armedFor.reset();
    d->arm();
    notifyWallClockStep();
}

void QtScheduler::cancelWork(Token token)
{
    d->cancel(token);
}
