#include "DamageCounter.h"

#include "FrameGap.h"
#include "Platform/Linux/X11/XcbReply.h"

#include <xcb/damage.h>

#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = xcbReply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

DamageCounter::DamageCounter(const QString &display)
    : m_connection(xcb_connect(display.toUtf8().constData(), nullptr), xcb_disconnect)
{
    xcb_connection_t *connection = m_connection.get();
    if (xcb_connection_has_error(connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return;
    // The server speaks DAMAGE to a client only after it said its version.
    const auto version = xcbReply(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    if (!version)
        return;
    m_damageEvent = extension->first_event + XCB_DAMAGE_NOTIFY;
}

DamageCounter::~DamageCounter() = default;

int DamageCounter::follow(qint64 pid)
{
    if (!isReady())
        return 0;
    xcb_connection_t *connection = m_connection.get();
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const auto tree = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, m_root), nullptr));
    if (!tree)
        return int(m_windows.size());
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        if (m_windows.contains(window))
            continue;
        const auto attributes = xcbReply(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto property =
            xcbReply(xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4
            || *static_cast<const quint32 *>(xcb_get_property_value(property.get())) != quint32(pid))
            continue;
        xcb_damage_create(connection, xcb_generate_id(connection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_windows.append(window);
    }
    xcb_flush(connection);
    return int(m_windows.size());
}

DamageCounter::Area DamageCounter::take()
{
    Area area;
    if (!isReady())
        return area;
    while (const XcbReply<xcb_generic_event_t> event = xcbReply(xcb_poll_for_event(m_connection.get()))) {
        if ((event->response_type & 0x7f) == m_damageEvent) {
            const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event.get());
            ++area.rectangles;
            area.pixels += qint64(damage->area.width) * damage->area.height;
            // Unsigned: the server's clock wraps around.
            if (!m_lastReport || quint32(damage->timestamp - *m_lastReport) >= quint32(frameGapMilliseconds))
                ++area.frames;
            m_lastReport = damage->timestamp;
        }
    }
    return area;
}
