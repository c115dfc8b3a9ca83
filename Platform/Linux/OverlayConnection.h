#pragma once

#include <QString>

#include <map>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct zwlr_layer_shell_v1;

// A connection of the app's own to the Wayland compositor, for the panels'
// overlays alone. The compositor answers each frame of an overlay (it
// releases the buffer the frame before showed); on the toolkit's connection
// its reader threads read every such event and wake the main thread for it,
// several wake-ups a frame. Nobody watches this connection: dispatch() reads
// what has come, without waiting, when the main thread is awake anyway (an
// overlay draws, the event loop is about to sleep), and what comes
// meanwhile waits in the socket. Main thread only.
class OverlayConnection {
public:
    // Connects to the compositor of WAYLAND_DISPLAY; the globals come at the
    // first dispatches.
    OverlayConnection();
    ~OverlayConnection();
    OverlayConnection(const OverlayConnection &) = delete;
    OverlayConnection &operator=(const OverlayConnection &) = delete;

    // Connected, every global bound, and no error.
    bool isReady() const;
    // Sends what was asked, then reads and handles what the compositor sent,
    // never waiting.
    void dispatch();

    wl_display *display() const { return m_display; }
    wl_compositor *compositor() const { return m_compositor; }
    wl_subcompositor *subcompositor() const { return m_subcompositor; }
    wl_shm *shm() const { return m_shm; }
    zwlr_layer_shell_v1 *shell() const { return m_shell; }
    // The output the compositor names `name` ("HDMI-1", as the toolkit's
    // screens are named); none when it named none so.
    wl_output *output(const QString &name) const;

private:
    struct Output {
        wl_output *proxy = nullptr;
        QString name;
    };

    void announce(wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void withdraw(uint32_t name);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_compositor *m_compositor = nullptr;
    wl_subcompositor *m_subcompositor = nullptr;
    wl_shm *m_shm = nullptr;
    zwlr_layer_shell_v1 *m_shell = nullptr;
    // Every output bound, by its global's name, with the name it was given
    // (kept in place: each is its listener's data).
    std::map<uint32_t, Output> m_outputs;
    bool m_failed = false;
};
