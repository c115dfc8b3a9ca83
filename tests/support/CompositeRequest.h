#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstddef>
#include <optional>

// Sends a request of the X server's Composite extension through xcb's
// generic request (the extension's client library is not among the
// packages) and waits for the server's answer: the code of the error it
// answered with, 0 when it carried the request out; none when the server
// lacks the extension. `request` is the whole request, its first four bytes
// (opcodes and length) left for xcb to fill.
std::optional<quint8> compositeRequest(xcb_connection_t *connection, quint8 minorOpcode, void *request, std::size_t size);
