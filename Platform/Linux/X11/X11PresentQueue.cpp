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

// An ask for a refresh that has not been answered by then was lost (the
// window was unmapped from a screen that stopped, say) and is made again.
constexpr qint64 refreshAnswerMSecs = 1000;

} // namespace

X11PresentQueue::X11PresentQueue(xcb_connection_t *connection, XcbConnection &app, xcb_window_t window)
    : m_connection(connection)
    , m_app(app)
    , m_window(window)
{
    // xcb asks for an extension's opcode before its first request and waits
    // for the answer, unless it has it: asked for here, and known to have
    // come once the answer to the query after it has.
    xcb_prefetch_extension_data(m_connection, &xcb_present_id);
    m_presenceAsked = askForPresent(m_connection);
    xcb_flush(m_connection);
    xcb_prefetch_extension_data(m_app.connection(), &xcb_present_id);
    m_app.whenAnswered<xcb_query_extension_reply_t>(askForPresent(m_app.connection()),
                                                    m_lifetime.guard([this](XcbReply<xcb_query_extension_reply_t> reply) {
                                                        if (!reply || !reply->present)
                                                            return;
                                                        m_appEvents = reply->major_opcode;
                                                        m_events = m_app.addEventHandler([this](const xcb_generic_event_t &event) { handle(event); });
                                                    }));
}

X11PresentQueue::~X11PresentQueue()
{
    if (m_presenceAsked)
        xcb_discard_reply(m_connection, m_presenceAsked->sequence);
    // The window's selections go with the window, which the overlay destroys.
    if (m_events)
        m_app.removeEventHandler(m_events);
}

bool X11PresentQueue::keepsFrames() const
{
    return !m_kept.empty() && m_kept.back() + 1 >= m_clock.mscAt(monotonicNow());
}

void X11PresentQueue::present(std::span<const Frame> frames)
{
    if (frames.empty())
        return;
    // The refresh each frame shows from; of two frames for one refresh, the
    // later.
    std::vector<std::pair<quint64, xcb_pixmap_t>> shows;
    for (const Frame &frame : frames) {
        const quint64 msc = m_clock.mscAt(frame.at);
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
    const quint64 current = m_clock.mscAt(monotonicNow());
    std::erase_if(m_kept, [&](quint64 msc) { return msc >= first || msc + 1 < current; });
    for (const auto &present : presents)
        m_kept.push_back(present.first);
}

void X11PresentQueue::setWindow(xcb_window_t window)
{
    m_window = window;
    m_kept.clear();
    // An ask for a refresh went with the window before.
    m_refreshAsked.reset();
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
    const MonotonicTime now = monotonicNow();
    if (!m_presenceAsked && m_offeredHere && m_appEvents && m_clock.wantsRefresh(now) && (!m_refreshAsked || m_refreshAsked->msecsTo(now) >= refreshAnswerMSecs))
        askRefresh(now);
}

void X11PresentQueue::askRefresh(MonotonicTime now)
{
    xcb_connection_t *app = m_app.connection();
    if (!m_selection)
        m_selection = xcb_generate_id(app);
    xcb_present_select_input(app, m_selection, m_window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    // The next refresh (a divisor of 1, remainder 0): asked for the current
    // one (no divisor), the server answers at once with the time of the
    // request, which lies anywhere within the refresh's interval.
    xcb_present_notify_msc(app, m_window, ++m_refreshSerial, 0, 1, 0);
    xcb_flush(app);
    m_refreshAsked = now;
}

void X11PresentQueue::handle(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    if (generic.extension != *m_appEvents || generic.event_type != XCB_PRESENT_EVENT_COMPLETE_NOTIFY)
        return;
    // xcb hands a generic event whole, past the 32 bytes of a core event.
    const auto &complete = reinterpret_cast<const xcb_present_complete_notify_event_t &>(event);
    // The frame shown at that refresh may come along; it says nothing more.
    if (complete.event != m_selection || complete.kind != XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC || complete.serial != m_refreshSerial)
        return;
    m_clock.learn({complete.ust, complete.msc});
    m_refreshAsked.reset();
    xcb_present_select_input(m_app.connection(), m_selection, m_window, 0);
    xcb_flush(m_app.connection());
}
