#include "Support/Scheduler.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {
qint64 millisecondsFor(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Cap at about 23 days, below the largest interval a Qt timer accepts.
    return static_cast<qint64>(std::ceil(std::min(seconds, 2.0e6) * 1000.0));
}
} // namespace

MonotonicTime Scheduler::deadlineAfter(double seconds) const
{
    return monotonicNow().addMSecs(millisecondsFor(seconds));
}

MonotonicTime Scheduler::nextFrame() const
{
    return monotonicNow().addMSecs(millisecondsFor(1 / framesPerSecond));
}

Scheduler::Token Scheduler::observeWallClockSteps(std::function<void()> observer)
{
    const Token token = nextToken();
    m_stepObservers.emplace_back(token, std::move(observer));
    return token;
}

void Scheduler::cancel(Token token)
{
    std::erase_if(m_stepObservers, [token](const auto &observer) { return observer.first == token; });
    cancelWork(token);
}

void Scheduler::notifyWallClockStep()
{
    // An observer may cancel itself or another one while being told.
    std::vector<Token> tokens;
    for (const auto &observer : m_stepObservers)
        tokens.push_back(observer.first);
    for (const Token token : tokens) {
        const auto it = std::find_if(m_stepObservers.begin(), m_stepObservers.end(), [token](const auto &observer) { return observer.first == token; });
        if (it != m_stepObservers.end()) {
            auto observer = it->second;
            observer();
        }
    }
}

Delay::Delay(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
}

Delay::~Delay()
{
    cancel();
}

void Delay::start(double seconds, std::function<void()> work)
{
    startAt(m_scheduler.deadlineAfter(seconds), std::move(work));
}

void Delay::startAt(MonotonicTime deadline, std::function<void()> work)
{
    cancel();
    m_token = m_scheduler.scheduleAt(deadline, clearingToken(std::move(work)));
}

void Delay::startAt(const QDateTime &deadline, std::function<void()> work)
{
    cancel();
    m_token = m_scheduler.scheduleAt(deadline, clearingToken(std::move(work)));
}

std::function<void()> Delay::clearingToken(std::function<void()> work)
{
    return [this, work = std::move(work)] {
        m_token = 0;
        work();
    };
}

void Delay::cancel()
{
    if (m_token != 0)
        m_scheduler.cancel(m_token);
    m_token = 0;
}

RepeatingTimer::RepeatingTimer(Scheduler &scheduler)
    : m_scheduler(scheduler)
{
}

RepeatingTimer::~RepeatingTimer()
{
    stop();
}

void RepeatingTimer::start(double intervalSeconds, std::function<void()> tick)
{
    stop();
    m_interval = intervalSeconds;
    m_onFrames = false;
    m_tick = std::move(tick);
    arm(m_scheduler.monotonicNow().addMSecs(std::max<qint64>(1, millisecondsFor(m_interval))));
}

void RepeatingTimer::startFrames(std::function<void()> tick)
{
    stop();
    m_interval = 1 / Scheduler::framesPerSecond;
    m_onFrames = true;
    m_tick = std::move(tick);
    arm(m_scheduler.nextFrame());
}

void RepeatingTimer::stop()
{
    if (m_token != 0)
        m_scheduler.cancel(m_token);
    m_token = 0;
}

void RepeatingTimer::arm(MonotonicTime deadline)
{
    m_token = m_scheduler.scheduleAt(deadline, [this, deadline] {
        const MonotonicTime next = deadline.addMSecs(std::max<qint64>(1, millisecondsFor(m_interval)));
        const MonotonicTime now = m_scheduler.monotonicNow();
        // Re-arm before ticking: the tick may stop or restart the timer. A
        // late tick is followed at once, or frames by the next frame.
        if (next >= now)
            arm(next);
        else
            arm(m_onFrames ? m_scheduler.nextFrame() : now);
        auto tick = m_tick;
        tick();
    });
}

WallClockWatch::WallClockWatch(Scheduler &scheduler, std::function<void()> onStep)
    : m_scheduler(scheduler)
    , m_token(scheduler.observeWallClockSteps(std::move(onStep)))
{
}

WallClockWatch::~WallClockWatch()
{
    m_scheduler.cancel(m_token);
}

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
