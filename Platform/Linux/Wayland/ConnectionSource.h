#pragma once

// What a ConnectionLifecycle asks of the app's own objects on the toolkit's
// Wayland connection (the window server's event queue, registry and globals,
// and all it made of them). The real one is WaylandWindowServer's.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;

    // Makes them on the toolkit's connection of now, which works.
    virtual void build() = 0;
    // Drops every one of them, on a connection that failed: libwayland frees
    // the proxies and sends nothing.
    virtual void drop() = 0;
    // Whether the toolkit can connect again now: it reconnects, and a
    // compositor listens at the session's socket. Never waits.
    virtual bool compositorCanReturn() const = 0;
    // The session ended with its compositor: the app quits.
    virtual void end() = 0;
};
