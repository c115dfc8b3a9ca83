#include "CompositeRequest.h"

#include "Platform/Linux/X11/XcbReply.h"

#include <xcb/xcbext.h>

std::optional<quint8> compositeRequest(xcb_connection_t *connection, quint8 minorOpcode, void *request, std::size_t size)
{
    static xcb_extension_t composite{"Composite", 0};
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &composite);
    if (!extension || !extension->present)
        return std::nullopt;
    const xcb_protocol_request_t protocol{1, &composite, minorOpcode, 1};
    // xcb_send_request writes two parts before the request's own.
    iovec parts[3];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    const xcb_void_cookie_t cookie{xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
    const auto error = xcbReply(xcb_request_check(connection, cookie));
    return error ? error->error_code : 0;
}
