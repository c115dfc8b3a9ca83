#pragma once

#include "Platform/Linux/X11/XcbReply.h"

#include <xcb/xcb.h>

// Waits for the answer to a request that changes nothing: by then the server
// has handled every request sent before on `connection`.
inline void xcbRoundTrip(xcb_connection_t *connection)
{
    const XcbReply<xcb_get_input_focus_reply_t> answer = xcbReply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
