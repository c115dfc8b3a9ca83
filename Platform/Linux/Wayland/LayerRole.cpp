#include "Platform/Linux/Wayland/LayerRole.h"

#include <wayland-client.h>
// The protocol names an argument `namespace`, a C++ keyword.
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

const zwlr_layer_surface_v1_listener LayerRole::listener{configure, close};

LayerRole::LayerRole(zwlr_layer_shell_v1 *shell, wl_surface *surface, wl_output *output, LayerSurfacePlacement::Layer layer, const char *nameSpace,
                     std::function<void(const QSize &)> configured)
    : m_role(zwlr_layer_shell_v1_get_layer_surface(shell, surface, output, uint32_t(layer), nameSpace))
    , m_configured(std::move(configured))
{
    zwlr_layer_surface_v1_add_listener(m_role, &listener, this);
}

LayerRole::~LayerRole()
{
    zwlr_layer_surface_v1_destroy(m_role);
}

void LayerRole::configure(void *data, zwlr_layer_surface_v1 *role, uint32_t serial, uint32_t width, uint32_t height)
{
    auto *self = static_cast<LayerRole *>(data);
    zwlr_layer_surface_v1_ack_configure(role, serial);
    const QSize size{int(width), int(height)};
    // A handler may end the role, and so itself: it runs as a copy.
    QMetaObject::invokeMethod(&self->m_context, [handler = self->m_configured, size] { handler(size); }, Qt::QueuedConnection);
}

void LayerRole::close(void *, zwlr_layer_surface_v1 *)
{
    // Nothing to do before the owner lets the role go (see the class).
}
