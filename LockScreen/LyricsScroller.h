#pragma once

#include "NowPlaying/LyricsModel.h"
#include "Support/RepeatingTimer.h"
#include "Support/Scheduler.h"

#include <QList>

#include <functional>

class NowPlayingModel;

// Which line is being sung: the position of the song, 0.3 s ahead so each
// line lights up slightly before it is sung, looked up on every tick of a
// 0.25 s timer while the scroller lives.
class LyricsScroller {
public:
    static constexpr double tickInterval = 0.25;
    static constexpr double lead = 0.3;

    // The index of the last line that starts at or before `seconds`; 0 for
    // no lines or a time before the first line.
    static int lineIndex(const QList<LyricLine> &lines, double seconds);

    // Computes the current line at once and calls `changed` with it, then
    // again at each tick that finds another line.
    LyricsScroller(Scheduler &scheduler, const NowPlayingModel &nowPlaying, QList<LyricLine> lines,
                   std::function<void(int current)> changed);

    int current() const { return m_current; }

private:
    int lineNow() const;

    Scheduler &m_scheduler;
    const NowPlayingModel &m_nowPlaying;
    QList<LyricLine> m_lines;
    std::function<void(int)> m_changed;
    int m_current = 0;
    RepeatingTimer m_ticker;
};
