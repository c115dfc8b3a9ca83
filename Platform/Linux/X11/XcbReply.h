#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <memory>
#include <optional>

// What xcb hands over for the caller to free: an answer of the X server (a
// reply, an error, an event) or a list xcb made for it.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
[[nodiscard]] XcbReply<T> xcbReply(T *value)
{
    return XcbReply<T>(value, &std::free);
}

// The answer to the request numbered `sequence`, taken without waiting:
// none while it is still to come; else the reply, null when the server
// answered with an error or the connection broke.
template <typename Reply>
std::optional<XcbReply<Reply>> xcbPolledReply(xcb_connection_t *connection, unsigned int sequence)
{
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    if (!xcb_poll_for_reply(connection, sequence, &reply, &error))
        return std::nullopt;
    // Which error it was changes nothing for the callers.
    const XcbReply<xcb_generic_error_t> dropped = xcbReply(error);
    return xcbReply(static_cast<Reply *>(reply));
}
