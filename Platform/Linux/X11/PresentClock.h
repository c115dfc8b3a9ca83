#pragma once

#include "Support/MonotonicTime.h"
#include "Support/Scheduler.h"

#include <QtGlobal>

#include <optional>

// The refreshes of the screen that shows a window, on the monotonic clock,
// as the X server's Present extension counts them: the media stamp counter
// (MSC) grows by one at each refresh, and the server stamps a refresh with
// its unadjusted system time (UST), CLOCK_MONOTONIC in microseconds on the X
// servers of Linux (Xorg, Xvfb). Learnt from the refreshes the server
// reports, a minute apart; between two of them the refreshes are one
// interval apart.
class PresentClock {
public:
    struct Refresh {
        quint64 ust = 0;
        quint64 msc = 0;
    };

    // Takes a refresh the server reported. The interval is measured from the
    // refresh before it, unless the counter did not run at a screen's pace in
    // between (it stopped while the screen slept, or jumped as the window
    // went to another screen): the interval then stays as it was.
    void learn(Refresh refresh);
    bool isKnown() const { return m_latest.has_value(); }
    // The count of the first refresh at or after `at` (0 for a time before
    // the first refresh); the clock must be known.
    quint64 mscAt(MonotonicTime at) const;
    // Whether a refresh should be reported again at `now`: none is known; a
    // second after the first (until then the interval is the frame
    // interval's guess); a minute after the latest one otherwise, since a
    // screen's rate does not change while it runs.
    bool wantsRefresh(MonotonicTime now) const;
    // Microseconds between two refreshes.
    double interval() const { return m_interval; }

private:
    std::optional<Refresh> m_latest;
    // Whether the interval was measured, rather than guessed.
    bool m_measured = false;
    double m_interval = 1e6 / Scheduler::framesPerSecond;
};
