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

MonotonicTime Scheduler::frameAt(MonotonicTime start, int index)
{
    return start.addMSecs(std::llround(index * 1000 / framesPerSecond));
}

MonotonicTime Scheduler::nextFrame() const
{
    return monotonicNow().addMSecs(millisecondsFor(1 / framesPerSecond));
}
