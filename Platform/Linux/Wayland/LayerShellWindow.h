#pragma once

#include "Platform/Linux/Wayland/LayerSurfaceLifecycle.h"
#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"
#include "Platform/Linux/Wayland/LayerSurfaceSource.h"

#include <QObject>

#include <functional>
#include <memory>

class LayerRole;
class QWindow;
struct wl_display;
struct wl_output;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

// A created toolkit window without a role (it bypasses the window manager)
// that the layer shell places: the LayerSurfaceLifecycle of its surfaces,
// over the toolkit's (WaylandNative) and the layer shell's proxies. Each
// surface gets its role at the first expose of the window shown, which the
// toolkit sends before it draws, unless it has one already. The role goes
// with this.
//
// Main thread only. The roles' events come on the shell's event queue.
class LayerShellWindow final : public QObject, private LayerSurfaceSource {
    Q_OBJECT
public:
    // How the role of a new surface is made, asked for each: the window's
    // place may have changed since the last.
    struct Role {
        // None: the compositor chooses.
        wl_output *output = nullptr;
        LayerSurfacePlacement::Layer layer = LayerSurfacePlacement::Layer::top;
        // What the role and its surface need before their first commit:
        // size, anchors, margins, keyboard, input region.
        std::function<void(zwlr_layer_surface_v1 *, wl_surface *)> setUp;
    };

    // `what` names the window in warnings ("a panel").
    LayerShellWindow(QWindow &window, wl_display *display, zwlr_layer_shell_v1 *shell, const char *nameSpace, const char *what,
                     std::function<Role()> role);
    ~LayerShellWindow() override;

    // The surface of a window created and not shown gets its role now,
    // where the window is now; its owner shows it once configured. False
    // when the window has no surface (it gets one as it shows).
    bool giveRoleNow();
    // Runs `handler` once the role held now, or the next, is configured.
    void whenConfigured(std::function<void()> handler) { m_lifecycle.whenConfigured(std::move(handler)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasSurface() const override;
    void giveRole() override;
    void dropRole() override;
    void expose() override;
    void resize(const QSize &size) override;

    QWindow &m_window;
    wl_display *const m_display;
    zwlr_layer_shell_v1 *const m_shell;
    const char *const m_nameSpace;
    const std::function<Role()> m_role;
    std::unique_ptr<LayerRole> m_layerRole;
    LayerSurfaceLifecycle m_lifecycle{*this};
};
