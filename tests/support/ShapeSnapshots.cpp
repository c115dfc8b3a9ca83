#include "ShapeSnapshots.h"

#include "Platform/Linux/X11/XcbReply.h"
#include "Platform/Linux/X11/XcbRoundTrip.h"

#include <QDeadlineTimer>

#include <xcb/shape.h>

#include <poll.h>

ShapeSnapshots::ShapeSnapshots(const QString &display)
    : m_connection(xcb_connect(display.toUtf8().constData(), nullptr), &xcb_disconnect)
{
    if (xcb_connection_has_error(m_connection.get()))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    if (const xcb_query_extension_reply_t *shape = xcb_get_extension_data(m_connection.get(), &xcb_shape_id); shape && shape->present)
        m_shapeEvent = shape->first_event + XCB_SHAPE_NOTIFY;
}

ShapeSnapshots::~ShapeSnapshots() = default;

bool ShapeSnapshots::follow(const QPoint &point)
{
    if (!m_shapeEvent)
        return false;
    xcb_connection_t *connection = m_connection.get();
    auto tree = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, m_root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // The children come bottom to top.
    for (int index = xcb_query_tree_children_length(tree.get()) - 1; index >= 0; --index) {
        auto attributes = xcbReply(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[index]), nullptr));
        auto geometry = xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[index]), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || !QRect(geometry->x, geometry->y, geometry->width, geometry->height).contains(point))
            continue;
        xcb_shape_select_input(connection, children[index], 1);
        xcbRoundTrip(connection);
        return true;
    }
    return false;
}

void ShapeSnapshots::skipPending()
{
    xcbRoundTrip(m_connection.get());
    while (xcbReply(xcb_poll_for_event(m_connection.get()))) {
    }
}

QImage ShapeSnapshots::next(const QRect &area, int milliseconds)
{
    xcb_connection_t *connection = m_connection.get();
    const QDeadlineTimer deadline(milliseconds);
    bool changed = false;
    while (!changed) {
        while (const XcbReply<xcb_generic_event_t> event = xcbReply(xcb_poll_for_event(connection))) {
            // Changes of where the window takes clicks show nothing.
            changed = changed
                || ((event->response_type & 0x7f) == m_shapeEvent
                    && reinterpret_cast<xcb_shape_notify_event_t *>(event.get())->shape_kind == XCB_SHAPE_SK_BOUNDING);
        }
        if (changed)
            break;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (xcb_connection_has_error(connection) || deadline.hasExpired() || ::poll(&descriptor, 1, int(deadline.remainingTime())) <= 0)
            return {};
    }
    xcb_grab_server(connection);
    auto image = xcbReply(xcb_get_image_reply(connection,
                                           xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                                                         uint16_t(area.width()), uint16_t(area.height()), ~0u),
                                           nullptr));
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    // Four bytes a pixel, as the private display's depth of 24 gives them.
    if (!image || xcb_get_image_data_length(image.get()) != area.width() * area.height() * 4)
        return {};
    return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
}
