#include "Platform/Linux/X11/X11PresentQueue.h"

#include "Platform/Linux/X11/XcbReply.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// CLOCK_MONOTONIC, which the frames' times and the server's stamps read.
MonotonicTime monotonicNow()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return MonotonicTime::fromMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

xcb_query_extension_cookie_t askForPresent(xcb_connection_t *connection)
{
    return xcb_query_extension(connection, uint16_t(std::strlen(xcb_present_id.name)), xcb_present_id.name);
}

} // namespace

X11PresentQueue::X11PresentQueue(xcb_connection_t *connection, PresentClocks &clocks, xcb_window_t panel, xcb_window_t window)
    : m_connection(connection)
    , m_clocks(clocks)
    , m_window(window)
    , m_clock(clocks.clockOf(panel))
{
    // xcb asks for an extension's opcode before its first request and waits
    // for the answer, unless it has it: asked for here, and known to have
    // come once the answer to the query after it has.
    xcb_prefetch_extension_data(m_connection, &xcb_present_id);
    m_presenceAsked = askForPresent(m_connection);
    xcb_flush(m_connection);
}

X11PresentQueue::~X11PresentQueue()
{
    if (m_presenceAsked)
        xcb_discard_reply(m_connection, m_presenceAsked->sequence);
}

bool X11PresentQueue::keepsFrames() const
{
    return !m_kept.empty() && m_kept.back() + 1 >= m_clock->refreshes().mscAt(monotonicNow());
}

void X11PresentQueue::present(std::span<const Frame> frames)
{
    if (frames.empty())
        return;
    // The refresh each frame shows from; of two frames for one refresh, the
    // later.
    std::vector<std::pair<quint64, xcb_pixmap_t>> shows;
    for (const Frame &frame : frames) {
        const quint64 msc = m_clock->refreshes().mscAt(frame.at);
        if (!shows.empty() && shows.back().first >= msc)
            shows.back().second = frame.pixmap;
        else
            shows.emplace_back(msc, frame.pixmap);
    }
    const quint64 first = shows.front().first;
    std::vector<std::pair<quint64, xcb_pixmap_t>> presents = shows;
    for (const quint64 kept : m_kept) {
        if (kept < first)
            continue;
        const auto after = std::upper_bound(shows.begin(), shows.end(), kept, [](quint64 msc, const auto &show) { return msc < show.first; });
        const auto &shown = *std::prev(after);
        if (shown.first != kept)
            presents.emplace_back(kept, shown.second);
    }
    // In increasing refresh: the server shows every frame whose refresh has
    // passed at the next one, where each replaces the one sent before, so
    // the latest of them shows.
    std::sort(presents.begin(), presents.end());
    for (const auto &[msc, pixmap] : presents) {
        xcb_present_pixmap(m_connection, m_window, pixmap, 0, XCB_NONE, XCB_NONE, 0, 0, XCB_NONE, XCB_NONE, XCB_NONE, XCB_PRESENT_OPTION_COPY, msc, 0,
                           0, 0, nullptr);
    }
    const quint64 current = m_clock->refreshes().mscAt(monotonicNow());
    std::erase_if(m_kept, [&](quint64 msc) { return msc >= first || msc + 1 < current; });
    for (const auto &present : presents)
        m_kept.push_back(present.first);
}

void X11PresentQueue::setWindow(xcb_window_t window)
{
    m_window = window;
    m_kept.clear();
    if (!m_presenceAsked)
        m_presenceAsked = askForPresent(m_connection);
}

void X11PresentQueue::keepTime()
{
    if (m_presenceAsked) {
        if (const auto presence = xcbPolledReply<xcb_query_extension_reply_t>(m_connection, m_presenceAsked->sequence)) {
            m_presenceAsked.reset();
            m_offeredHere = m_offeredHere || (*presence && (*presence)->present);
        }
    }
    if (!m_presenceAsked && m_offeredHere)
        m_clocks.keepTime(*m_clock, monotonicNow());
}
