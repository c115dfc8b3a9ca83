#include "Platform/Linux/X11/PresentClock.h"

#include <cmath>

namespace {

// The rates of screens, in microseconds a refresh: what lies outside is no
// screen's pace.
constexpr double shortestInterval = 1e6 / 500;
constexpr double longestInterval = 1e6 / 10;

constexpr qint64 firstRefreshAfterMSecs = 1000;
// The interval measured over a second errs by a few nanoseconds at most
// (the stamps are whole microseconds), which over a minute adds up to well
// under a refresh; a screen whose rate changed is followed within it.
constexpr qint64 refreshAfterMSecs = 60000;

} // namespace

void PresentClock::learn(Refresh refresh)
{
    if (m_latest && refresh.msc > m_latest->msc && refresh.ust > m_latest->ust) {
        const double interval = double(refresh.ust - m_latest->ust) / double(refresh.msc - m_latest->msc);
        if (interval >= shortestInterval && interval <= longestInterval) {
            m_interval = interval;
            m_measured = true;
        }
    }
    m_latest = refresh;
}

quint64 PresentClock::mscAt(MonotonicTime at) const
{
    const double refreshes = std::ceil((double(at.toMSecs()) * 1000 - double(m_latest->ust)) / m_interval);
    if (refreshes < 0 && -refreshes >= double(m_latest->msc))
        return 0;
    return quint64(qint64(m_latest->msc) + qint64(refreshes));
}

bool PresentClock::wantsRefresh(MonotonicTime now) const
{
    if (!m_latest)
        return true;
    const qint64 age = (now.toMSecs() * 1000 - qint64(m_latest->ust)) / 1000;
    return age >= (m_measured ? refreshAfterMSecs : firstRefreshAfterMSecs);
}
