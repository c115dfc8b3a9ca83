#include "Platform/Linux/OverlayConnection.h"

#include "Support/Log.h"

#include <wayland-client.h>
// The protocol names an argument `namespace`, a C++ keyword.
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace {

// Buffer scales (3); the layer shell as the window server binds it.
constexpr uint32_t compositorVersion = 3;
constexpr uint32_t layerShellVersion = 3;
// Outputs tell their names from version 4 on.
constexpr uint32_t outputVersion = 4;

void releaseOutput(wl_output *output)
{
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy *>(output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

} // namespace

OverlayConnection::OverlayConnection()
    : m_display(wl_display_connect(nullptr))
{
    if (!m_display) {
        qCWarning(lcPlatform, "Quib: no second connection to the Wayland compositor; the panels' animations are drawn by the toolkit");
        return;
    }
    static const wl_registry_listener registryListener{
        [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
            static_cast<OverlayConnection *>(data)->announce(registry, name, interface, version);
        },
        [](void *data, wl_registry *, uint32_t name) { static_cast<OverlayConnection *>(data)->withdraw(name); }};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    wl_display_flush(m_display);
}

OverlayConnection::~OverlayConnection()
{
    if (!m_display)
        return;
    for (const auto &[name, output] : m_outputs)
        releaseOutput(output.proxy);
    if (m_shell)
        zwlr_layer_shell_v1_destroy(m_shell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_subcompositor)
        wl_subcompositor_destroy(m_subcompositor);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void OverlayConnection::announce(wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    const auto bind = [&](const wl_interface &wanted, uint32_t most) { return wl_registry_bind(registry, name, &wanted, std::min(version, most)); };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !m_compositor && version >= compositorVersion) {
        m_compositor = static_cast<wl_compositor *>(bind(wl_compositor_interface, compositorVersion));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !m_subcompositor) {
        m_subcompositor = static_cast<wl_subcompositor *>(bind(wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !m_shm) {
        m_shm = static_cast<wl_shm *>(bind(wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !m_shell) {
        m_shell = static_cast<zwlr_layer_shell_v1 *>(bind(zwlr_layer_shell_v1_interface, layerShellVersion));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= outputVersion) {
        static const wl_output_listener listener{
            [](void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *, int32_t) {},
            [](void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) {},
            [](void *, wl_output *) {},
            [](void *, wl_output *, int32_t) {},
            [](void *data, wl_output *, const char *given) { static_cast<Output *>(data)->name = QString::fromUtf8(given); },
            [](void *, wl_output *, const char *) {}};
        Output &output = m_outputs[name];
        output.proxy = static_cast<wl_output *>(bind(wl_output_interface, outputVersion));
        wl_output_add_listener(output.proxy, &listener, &output);
    }
}

// An output that went: a layer surface is never put on it again.
void OverlayConnection::withdraw(uint32_t name)
{
    const auto found = m_outputs.find(name);
    if (found == m_outputs.end())
        return;
    releaseOutput(found->second.proxy);
    m_outputs.erase(found);
}

bool OverlayConnection::isReady() const
{
    return m_display && !m_failed && m_compositor && m_subcompositor && m_shm && m_shell;
}

void OverlayConnection::dispatch()
{
    if (!m_display || m_failed)
        return;
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&readable, 1, 0) > 0)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    if (wl_display_dispatch_pending(m_display) < 0) {
        m_failed = true;
        qCWarning(lcPlatform, "Quib: the panels' animations lost their Wayland connection (error %d); the toolkit draws them",
                  wl_display_get_error(m_display));
    }
}

wl_output *OverlayConnection::output(const QString &name) const
{
    for (const auto &[global, output] : m_outputs) {
        if (output.name == name)
            return output.proxy;
    }
    return nullptr;
}
