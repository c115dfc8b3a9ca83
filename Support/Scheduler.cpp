#include "Support/Scheduler.h"

#include <algorithm>
#include <cmath>

qint64 Scheduler::millisecondsFor(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Cap at about 23 days, below the largest interval a Qt timer accepts.
    return static_cast<qint64>(std::ceil(std::min(seconds, 2.0e6) * 1000.0));
}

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
