#pragma once

#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"

#include <QObject>

#include <functional>

struct wl_output;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;

// The layer surface given to one wl_surface of a window, destroyed with
// this. Its first configure is acknowledged at once, and `configured` runs
// on a later turn of the event loop, while the role still exists: the
// toolkit talks to the compositor as it shows and paints. When the
// compositor closes it (its output went away), it stays until its owner
// lets it go: the window hides or goes, or the screens' change replaces it.
class LayerRole final {
public:
    LayerRole(zwlr_layer_shell_v1 *shell, wl_surface *surface, wl_output *output, LayerSurfacePlacement::Layer layer, const char *nameSpace,
              std::function<void()> configured);
    ~LayerRole();
    LayerRole(const LayerRole &) = delete;
    LayerRole &operator=(const LayerRole &) = delete;

    zwlr_layer_surface_v1 *get() const { return m_role; }
    // The first configure is acknowledged: the surface may get a picture.
    bool isConfigured() const { return m_wasConfigured; }

private:
    static void configure(void *data, zwlr_layer_surface_v1 *role, uint32_t serial, uint32_t, uint32_t);
    static const zwlr_layer_surface_v1_listener listener;

    zwlr_layer_surface_v1 *const m_role;
    // Where `configured` is queued: dropped with the role.
    QObject m_queue;
    std::function<void()> m_configured;
    bool m_wasConfigured = false;
};
