#include "Platform/Linux/X11/PresentClocks.h"

#include <xcb/xcbext.h>

#include <cstring>

namespace {

// An ask for a refresh that has not been answered by then was lost (the
// window was unmapped from a screen that stopped, or went) and is made
// again.
constexpr qint64 refreshAnswerMSecs = 1000;

} // namespace

PresentClocks::PresentClocks(XcbConnection &app)
    : m_app(app)
{
    // xcb asks for an extension's opcode before its first request and waits
    // for the answer, unless it has it: asked for here, never waited for.
    xcb_connection_t *connection = m_app.connection();
    xcb_prefetch_extension_data(connection, &xcb_present_id);
    m_app.whenAnswered<xcb_query_extension_reply_t>(
        xcb_query_extension(connection, uint16_t(std::strlen(xcb_present_id.name)), xcb_present_id.name),
        m_lifetime.guard([this](XcbReply<xcb_query_extension_reply_t> reply) {
            if (!reply || !reply->present)
                return;
            m_events = reply->major_opcode;
            m_handler = m_app.addEventHandler([this](const xcb_generic_event_t &event) { handle(event); });
        }));
    xcb_flush(connection);
}

PresentClocks::~PresentClocks()
{
    // The selections go with the panels' windows.
    if (m_handler)
        m_app.removeEventHandler(m_handler);
}

std::shared_ptr<PresentClocks::Clock> PresentClocks::clockOf(xcb_window_t panel)
{
    std::erase_if(m_clocks, [](const auto &entry) { return entry.second.expired(); });
    if (std::shared_ptr<Clock> clock = m_clocks[panel].lock())
        return clock;
    std::shared_ptr<Clock> clock(new Clock(panel));
    m_clocks[panel] = clock;
    return clock;
}

void PresentClocks::keepTime(Clock &clock, MonotonicTime now)
{
    if (!m_events || !clock.m_refreshes.wantsRefresh(now) || (clock.m_asked && clock.m_asked->msecsTo(now) < refreshAnswerMSecs))
        return;
    xcb_connection_t *app = m_app.connection();
    if (!clock.m_selection)
        clock.m_selection = xcb_generate_id(app);
    xcb_present_select_input(app, clock.m_selection, clock.m_window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    // The next refresh (a divisor of 1, remainder 0): asked for the current
    // one (no divisor), the server answers at once with the time of the
    // request, which lies anywhere within the refresh's interval.
    clock.m_serial = ++m_serial;
    xcb_present_notify_msc(app, clock.m_window, clock.m_serial, 0, 1, 0);
    xcb_flush(app);
    clock.m_asked = now;
}

void PresentClocks::handle(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    if (generic.extension != *m_events || generic.event_type != XCB_PRESENT_EVENT_COMPLETE_NOTIFY)
        return;
    // xcb hands a generic event whole, past the 32 bytes of a core event.
    const auto &complete = reinterpret_cast<const xcb_present_complete_notify_event_t &>(event);
    if (complete.kind != XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC)
        return;
    const auto found = m_clocks.find(complete.window);
    const std::shared_ptr<Clock> clock = found == m_clocks.end() ? nullptr : found->second.lock();
    if (!clock || complete.event != clock->m_selection || complete.serial != clock->m_serial)
        return;
    clock->m_refreshes.learn({complete.ust, complete.msc});
    clock->m_asked.reset();
    xcb_present_select_input(m_app.connection(), clock->m_selection, clock->m_window, 0);
    xcb_flush(m_app.connection());
}
