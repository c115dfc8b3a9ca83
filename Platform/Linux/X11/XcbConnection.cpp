#include "Platform/Linux/X11/XcbConnection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <xcb/xcbext.h>

std::unique_ptr<XcbConnection> XcbConnection::open(const QByteArray &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screenNumber));
}

XcbConnection::XcbConnection(xcb_connection_t *connection, int screenNumber)
    : m_connection(connection)
    , m_screenNumber(screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_screen = screens.data;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection, &m_ewmh);
    xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr);
}

XcbConnection::~XcbConnection()
{
    xcb_ewmh_connection_wipe(&m_ewmh);
    xcb_disconnect(m_connection);
}

void XcbConnection::listen()
{
    if (m_notifier)
        return;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbConnection::dispatchEvents);
    // Replies read for other requests may bring events and awaited replies
    // along into xcb's queues, where the socket notifier cannot see them.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &XcbConnection::dispatchEvents);
}

XcbConnection::HandlerId XcbConnection::addEventHandler(EventHandler handler)
{
    listen();
    const HandlerId id = m_nextHandler++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void XcbConnection::removeEventHandler(HandlerId id)
{
    m_handlers.erase(id);
}

void XcbConnection::selectOnRoot(uint32_t events)
{
    if ((m_rootEvents | events) == m_rootEvents)
        return;
    m_rootEvents |= events;
    xcb_change_window_attributes(m_connection, root(), XCB_CW_EVENT_MASK, &m_rootEvents);
    xcb_flush(m_connection);
}

void XcbConnection::awaitReply(unsigned int sequence, std::function<void(XcbReply<void> reply)> answered)
{
    listen();
    m_awaited.push_back({sequence, std::move(answered)});
    xcb_flush(m_connection);
}

void XcbConnection::dispatchEvents()
{
    while (const XcbReply<xcb_generic_event_t> event = xcbReply(xcb_poll_for_event(m_connection))) {
        // A handler may remove handlers; walk a copy.
        const auto handlers = m_handlers;
        for (const auto &[id, handler] : handlers)
            handler(*event);
    }
    deliverReplies();
}

void XcbConnection::deliverReplies()
{
    // The server answers in the order of the requests: the first reply
    // still to come holds back the later ones.
    while (!m_awaited.empty()) {
        std::optional<XcbReply<void>> reply = xcbPolledReply<void>(m_connection, m_awaited.front().sequence);
        if (!reply)
            return;
        // The handler may await more.
        const std::function<void(XcbReply<void>)> answered = std::move(m_awaited.front().answered);
        m_awaited.pop_front();
        answered(std::move(*reply));
    }
}
