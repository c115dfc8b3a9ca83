#include "LockScreen/LyricsScroller.h"

#include "NowPlaying/NowPlayingModel.h"

int LyricsScroller::lineIndex(const QList<LyricLine> &lines, double seconds)
{
    int low = 0;
    int high = int(lines.size()) - 1;
    int result = 0;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (seconds >= lines[middle].time) {
            result = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return result;
}

LyricsScroller::LyricsScroller(Scheduler &scheduler, const NowPlayingModel &nowPlaying, QList<LyricLine> lines,
                               std::function<void(int current)> changed)
    : m_scheduler(scheduler)
    , m_nowPlaying(nowPlaying)
    , m_lines(std::move(lines))
    , m_changed(std::move(changed))
    , m_current(lineNow())
    , m_ticker(scheduler)
{
    m_changed(m_current);
    m_ticker.start(tickInterval, [this] {
        const int line = lineNow();
        if (line == m_current)
            return;
        m_current = line;
        m_changed(m_current);
    });
}

int LyricsScroller::lineNow() const
{
    return lineIndex(m_lines, m_nowPlaying.elapsed(m_scheduler.monotonicNow()) + lead);
}
