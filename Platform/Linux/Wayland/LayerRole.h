#pragma once

#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"

#include <QObject>
#include <QSize>

#include <functional>

struct wl_output;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;

// The layer surface given to one wl_surface of a window, destroyed with
// this. Each configure is acknowledged at once, and `configured` runs with
// its size on a later turn of the event loop, while the role still exists:
// the toolkit talks to the compositor as it shows and paints. A role the
// compositor closes (its output went away) stays until its owner lets it
// go: the toolkit removes that output's screen, the app's panels follow the
// screens, and the window of a screen gone takes its surface, and so the
// role, with it.
class LayerRole final {
public:
    LayerRole(zwlr_layer_shell_v1 *shell, wl_surface *surface, wl_output *output, LayerSurfacePlacement::Layer layer, const char *nameSpace,
              std::function<void(const QSize &)> configured);
    ~LayerRole();
    LayerRole(const LayerRole &) = delete;
    LayerRole &operator=(const LayerRole &) = delete;

    zwlr_layer_surface_v1 *get() const { return m_role; }

private:
    static void configure(void *data, zwlr_layer_surface_v1 *role, uint32_t serial, uint32_t width, uint32_t height);
    static void close(void *data, zwlr_layer_surface_v1 *role);
    static const zwlr_layer_surface_v1_listener listener;

    zwlr_layer_surface_v1 *const m_role;
    // Where the handlers are queued: dropped with the role.
    QObject m_context;
    const std::function<void(const QSize &)> m_configured;
};
