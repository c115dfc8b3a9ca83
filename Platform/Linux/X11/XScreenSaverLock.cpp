#include "Platform/Linux/X11/XScreenSaverLock.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

XScreenSaverLock::XScreenSaverLock(XcbConnection &x11, Handler changed)
    : m_x11(x11)
    , m_changed(std::move(changed))
{
    m_events = m_x11.addEventHandler([this](const xcb_generic_event_t &event) { handle(event); });
    auto atoms = std::make_shared<Atoms>();
    const std::pair<const char *, xcb_atom_t Atoms::*> names[] = {
        {"_SCREENSAVER_STATUS", &Atoms::status},
        {"_SCREENSAVER_VERSION", &Atoms::version},
        {"LOCK", &Atoms::lock},
    };
    for (const auto &[name, field] : names) {
        // A lambda cannot capture a structured binding under C++20's rules.
        xcb_atom_t Atoms::*member = field;
        const bool last = member == &Atoms::lock;
        m_x11.whenAnswered<xcb_intern_atom_reply_t>(
            xcb_intern_atom(m_x11.connection(), 0, uint16_t(std::strlen(name)), name),
            m_lifetime.guard([this, atoms, member, last](XcbReply<xcb_intern_atom_reply_t> reply) {
                if (reply)
                    (*atoms).*member = reply->atom;
                // The answers come in order: the last one completes them.
                if (last && atoms->status != XCB_NONE && atoms->version != XCB_NONE && atoms->lock != XCB_NONE)
                    start(*atoms);
            }));
    }
}

XScreenSaverLock::~XScreenSaverLock()
{
    m_x11.removeEventHandler(m_events);
}

void XScreenSaverLock::start(const Atoms &atoms)
{
    m_atoms = atoms;
    m_x11.selectOnRoot(XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Asked after the selection: no change of the status falls between.
    readStatus();
    findDaemon();
}

void XScreenSaverLock::handle(const xcb_generic_event_t &event)
{
    if (!m_atoms)
        return;
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto &change = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        if (change.window != m_x11.root() || change.atom != m_atoms->status)
            return;
        readStatus();
        // A daemon writes the status as it starts: this may be a new one.
        if (m_daemon == XCB_NONE)
            findDaemon();
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto &destroyed = reinterpret_cast<const xcb_destroy_notify_event_t &>(event);
        // Events are handled before the replies read along with them: the
        // end of a window being looked at can come before the answer that
        // says it lives.
        if (m_searching)
            m_endedWhileSearching.push_back(destroyed.window);
        if (m_daemon == XCB_NONE || destroyed.window != m_daemon)
            return;
        // The daemon ended and its lock with it, whatever the status says.
        m_daemon = XCB_NONE;
        update();
        return;
    }
    default:
        return;
    }
}

void XScreenSaverLock::readStatus()
{
    m_x11.whenAnswered<xcb_get_property_reply_t>(
        xcb_get_property(m_x11.connection(), 0, m_x11.root(), m_atoms->status, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        m_lifetime.guard([this](XcbReply<xcb_get_property_reply_t> reply) {
            m_statusSaysLocked = reply && reply->type == XCB_ATOM_INTEGER && reply->format == 32
                && xcb_get_property_value_length(reply.get()) >= int(sizeof(uint32_t))
                && *static_cast<const uint32_t *>(xcb_get_property_value(reply.get())) == m_atoms->lock;
            update();
        }));
}

void XScreenSaverLock::findDaemon()
{
    if (m_searching) {
        m_searchAgain = true;
        return;
    }
    m_searching = true;
    m_searchAgain = false;
    xcb_connection_t *connection = m_x11.connection();
    m_x11.whenAnswered<xcb_query_tree_reply_t>(
        xcb_query_tree(connection, m_x11.root()), m_lifetime.guard([this, connection](XcbReply<xcb_query_tree_reply_t> tree) {
            const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
            if (count == 0) {
                searchEnded();
                return;
            }
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            auto found = std::make_shared<xcb_window_t>(XCB_NONE);
            for (int i = 0; i < count; ++i) {
                const xcb_window_t child = children[i];
                const bool last = i + 1 == count;
                // The property's type alone says whether the window bears it.
                m_x11.whenAnswered<xcb_get_property_reply_t>(
                    xcb_get_property(connection, 0, child, m_atoms->version, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                    m_lifetime.guard([this, child, last, found](XcbReply<xcb_get_property_reply_t> reply) {
                        if (reply && reply->type != XCB_NONE && *found == XCB_NONE)
                            *found = child;
                        if (!last)
                            return;
                        if (*found == XCB_NONE)
                            searchEnded();
                        else
                            followDaemon(*found);
                    }));
            }
        }));
}

void XScreenSaverLock::followDaemon(xcb_window_t window)
{
    // Its end comes as its own DestroyNotify once this selection is taken;
    // the answer after it says whether it ended before.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_x11.connection(), window, XCB_CW_EVENT_MASK, &events);
    m_x11.whenAnswered<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes(m_x11.connection(), window),
        m_lifetime.guard([this, window](XcbReply<xcb_get_window_attributes_reply_t> attributes) {
            const bool ended = std::find(m_endedWhileSearching.begin(), m_endedWhileSearching.end(), window) != m_endedWhileSearching.end();
            if (attributes && !ended)
                m_daemon = window;
            searchEnded();
            update();
        }));
}

void XScreenSaverLock::searchEnded()
{
    m_searching = false;
    m_endedWhileSearching.clear();
    if (m_searchAgain && m_daemon == XCB_NONE)
        findDaemon();
}

void XScreenSaverLock::update()
{
    const bool locked = m_statusSaysLocked && m_daemon != XCB_NONE;
    if (locked == m_locked)
        return;
    m_locked = locked;
    m_changed(locked ? SessionLock::Change::locked : SessionLock::Change::unlocked);
}
