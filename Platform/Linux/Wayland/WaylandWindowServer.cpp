#include "Platform/Linux/Wayland/WaylandWindowServer.h"

#include "Platform/Linux/Wayland/ForeignToplevelList.h"
#include "Platform/Linux/Wayland/LayerShellWindow.h"
#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"
#include "Platform/Linux/Wayland/PlasmaWindowList.h"
#include "Platform/Linux/Wayland/ToplevelReports.h"
#include "Platform/Linux/Wayland/WaylandMenus.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"
#include "Support/Log.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <wayland-client.h>
// The protocol names an argument `namespace`, a C++ keyword.
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "plasma-window-management-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The layer shell's version this is written for: set_layer (2) is not used,
// the shell's destroy (3) only where offered.
constexpr uint32_t layerShellVersion = 3;
// Buffer scales (3), for the overlays' surfaces.
constexpr uint32_t compositorVersion = 3;
const char *const panelNamespace = "quib";

} // namespace

// One panel, from showPanel() until hidePanel() or its window's end.
struct ShownPanel {
    QPointer<QWindow> window;
    QRect frame;
    std::function<void()> show;
    // As last set; each new surface of the window gets it with its role.
    std::optional<QRegion> inputRegion;
    std::unique_ptr<LayerShellWindow> layer;
};

struct WaylandWindowServer::Private {
    void announce(wl_registry *from, uint32_t name, const char *interface, uint32_t version);
    void place(ShownPanel &panel);
    LayerShellWindow::Role role(const ShownPanel &panel);
    // Applied with the surface's next commit.
    void setInputRegion(wl_surface *surface, const QRegion &region);
    void forget(QWindow *window);
    void dispatch();

    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_registry *registry = nullptr;
    zwlr_layer_shell_v1 *shell = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;
    std::vector<std::unique_ptr<ShownPanel>> panels;
    // What the compositor's list of windows tells, from whichever list it
    // offers (the first announced where it offers both).
    ToplevelReports reports;
    // Bound on this queue, so ended before it.
    std::optional<ForeignToplevelList> toplevels;
    std::optional<PlasmaWindowList> plasmaWindows;
    // Made at the first menu.
    std::unique_ptr<WaylandMenus> menus;
    QMetaObject::Connection dispatching;

    static const wl_registry_listener registryListener;
};

const wl_registry_listener WaylandWindowServer::Private::registryListener{
    [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
        static_cast<Private *>(data)->announce(registry, name, interface, version);
    },
    [](void *, wl_registry *, uint32_t) {}};

void WaylandWindowServer::Private::announce(wl_registry *from, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !shell) {
        shell = static_cast<zwlr_layer_shell_v1 *>(wl_registry_bind(from, name, &zwlr_layer_shell_v1_interface, std::min(version, layerShellVersion)));
        qCInfo(lcPlatform, "Quib: the compositor offers the layer shell; the panels are its layer surfaces");
        for (const auto &panel : panels)
            place(*panel);
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && !plasmaWindows->isBound()) {
        toplevels->bind(from, name, version);
    } else if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0 && !toplevels->isBound()) {
        plasmaWindows->bind(from, name, version);
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor) {
        compositor = static_cast<wl_compositor *>(wl_registry_bind(from, name, &wl_compositor_interface, std::min(version, compositorVersion)));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !subcompositor) {
        subcompositor = static_cast<wl_subcompositor *>(wl_registry_bind(from, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !shm) {
        shm = static_cast<wl_shm *>(wl_registry_bind(from, name, &wl_shm_interface, 1));
    }
}

void WaylandWindowServer::Private::place(ShownPanel &panel)
{
    if (!shell || panel.layer || !panel.window)
        return;
    panel.layer = std::make_unique<LayerShellWindow>(*panel.window, display, shell, panelNamespace, "a panel", [this, &panel] { return role(panel); });
    // A window created and not shown yet has its surface, which gets its
    // role now: the window shows once the compositor has placed it. One
    // shown before has none until it shows again, and gets its role then.
    if (panel.layer->giveRoleNow())
        panel.layer->whenConfigured([&panel] { panel.show(); });
    else
        panel.show();
}

LayerShellWindow::Role WaylandWindowServer::Private::role(const ShownPanel &panel)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> outputs;
    for (const QScreen *screen : screens)
        outputs.append(screen->geometry());
    const LayerSurfacePlacement placement = LayerSurfacePlacement::forPanel(panel.frame, outputs);
    auto *output = placement.output ? WaylandNative::outputOf(*screens[*placement.output]) : nullptr;
    const QSize size = placement.size;
    return {output, placement.layer, [this, size, input = panel.inputRegion](zwlr_layer_surface_v1 *role, wl_surface *surface) {
                zwlr_layer_surface_v1_set_size(role, uint32_t(size.width()), uint32_t(size.height()));
                zwlr_layer_surface_v1_set_anchor(role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
                // Over a top panel's reserved space, not moved below it.
                zwlr_layer_surface_v1_set_exclusive_zone(role, -1);
                zwlr_layer_surface_v1_set_keyboard_interactivity(role, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
                if (input)
                    setInputRegion(surface, *input);
            }};
}

void WaylandWindowServer::Private::setInputRegion(wl_surface *surface, const QRegion &region)
{
    wl_region *input = wl_compositor_create_region(compositor);
    for (const QRect &rect : LayerSurfacePlacement::inputRegion(region))
        wl_region_add(input, rect.x(), rect.y(), rect.width(), rect.height());
    wl_surface_set_input_region(surface, input);
    wl_region_destroy(input);
}

void WaylandWindowServer::Private::forget(QWindow *window)
{
    const auto found = std::find_if(panels.begin(), panels.end(), [window](const auto &panel) { return panel->window == window || !panel->window; });
    if (found == panels.end())
        return;
    panels.erase(found);
    wl_display_flush(display);
}

void WaylandWindowServer::Private::dispatch()
{
    // What the toolkit's reader has put on this queue; never reads or waits.
    if (wl_display_dispatch_queue_pending(display, queue) < 0)
        qCWarning(lcPlatform, "Quib: the Wayland connection failed (error %d)", wl_display_get_error(display));
    wl_display_flush(display);
}

QtPlatformChoice::Compositor WaylandWindowServer::findCompositor()
{
    using Compositor = QtPlatformChoice::Compositor;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return Compositor::absent;
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    const wl_registry_listener listener{
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return Compositor::absent;
    return offered ? Compositor::withLayerShell : Compositor::withoutLayerShell;
}

WaylandWindowServer::WaylandWindowServer()
    : d(std::make_unique<Private>())
{
    d->display = WaylandNative::display();
    if (!d->display) {
        qCWarning(lcPlatform, "Quib: no Wayland connection; the panels stay hidden");
        return;
    }
    d->queue = wl_display_create_queue(d->display);
    d->toplevels.emplace(d->reports);
    d->plasmaWindows.emplace(d->reports);
    auto *onQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(d->display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onQueue), d->queue);
    d->registry = wl_display_get_registry(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    wl_registry_add_listener(d->registry, &Private::registryListener, d.get());
    wl_display_flush(d->display);
    // The toolkit's reader thread reads the socket for every queue and wakes
    // the main thread; before it sleeps again, this queue's events run.
    d->dispatching = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [this] { d->dispatch(); });
}

WaylandWindowServer::~WaylandWindowServer()
{
    QObject::disconnect(d->dispatching);
    if (!d->display)
        return;
    d->menus.reset();
    d->panels.clear();
    d->toplevels.reset();
    d->plasmaWindows.reset();
    // Before version 3 the shell has no destroy request: only the proxy goes.
    if (d->shell && wl_proxy_get_version(reinterpret_cast<wl_proxy *>(d->shell)) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(d->shell);
    else if (d->shell)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(d->shell));
    if (d->compositor)
        wl_compositor_destroy(d->compositor);
    if (d->subcompositor)
        wl_subcompositor_destroy(d->subcompositor);
    if (d->shm)
        wl_shm_destroy(d->shm);
    wl_registry_destroy(d->registry);
    wl_display_flush(d->display);
    wl_event_queue_destroy(d->queue);
}

void WaylandWindowServer::showPanel(QWindow &window, const QRect &frame, std::function<void()> show)
{
    if (!d->display)
        return;
    d->forget(&window);
    auto panel = std::make_unique<ShownPanel>();
    panel->window = &window;
    panel->frame = frame;
    panel->show = std::move(show);
    ShownPanel &placed = *panel;
    d->panels.push_back(std::move(panel));
    QObject::connect(&window, &QObject::destroyed, &window, [this, &window] { d->forget(&window); });
    d->place(placed);
}

void WaylandWindowServer::hidePanel(QWindow &window)
{
    if (d->display)
        d->forget(&window);
}

void WaylandWindowServer::popUpMenu(QMenu &menu, const QPoint &position)
{
    if (!d->shell) {
        qCWarning(lcPlatform, "Quib: the compositor offers no layer shell; the menu does not open");
        return;
    }
    if (!d->menus)
        d->menus = std::make_unique<WaylandMenus>(d->display, d->shell);
    d->menus->popUp(menu, position);
}

void WaylandWindowServer::setInputRegion(QWindow &window, const QRegion &region)
{
    if (!d->display || !d->compositor)
        return;
    for (const auto &panel : d->panels) {
        if (panel->window == &window)
            panel->inputRegion = region;
    }
    wl_surface *surface = WaylandNative::surfaceOf(window);
    if (!surface)
        return;
    d->setInputRegion(surface, region);
    // Applied now, not at the next frame the toolkit draws.
    wl_surface_commit(surface);
    wl_display_flush(d->display);
}

std::unique_ptr<PanelOverlay> WaylandWindowServer::createOverlay(QWindow &window)
{
    return WaylandPanelOverlay::create({d->display, d->compositor, d->subcompositor, d->shm}, window);
}

std::optional<QSet<QString>> WaylandWindowServer::fullscreenDisplayIdentifiers()
{
    return d->reports.fullscreenDisplayIdentifiers();
}

Subscription WaylandWindowServer::observeActivation(Handler handler)
{
    return d->reports.observeActivation(std::move(handler));
}

Subscription WaylandWindowServer::observeFullscreenStates(Handler handler)
{
    return d->reports.observeFullscreenStates(std::move(handler));
}

std::optional<QRect> WaylandWindowServer::panelFrame(const QWindow &window) const
{
    for (const auto &panel : d->panels) {
        if (panel->window == &window)
            return panel->frame;
    }
    return std::nullopt;
}
