#include "Platform/Linux/Wayland/WaylandWindowServer.h"

#include "Platform/Linux/Wayland/CompositorSocket.h"
#include "Platform/Linux/Wayland/ConnectionLifecycle.h"
#include "Platform/Linux/Wayland/ConnectionSource.h"
#include "Platform/Linux/Wayland/ForeignToplevelList.h"
#include "Platform/Linux/Wayland/LastingPanelOverlay.h"
#include "Platform/Linux/Wayland/LayerShellWindow.h"
#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"
#include "Platform/Linux/Wayland/PlasmaWindowList.h"
#include "Platform/Linux/Wayland/ToplevelReports.h"
#include "Platform/Linux/Wayland/WaylandMenus.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"
#include "Support/Lifetime.h"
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
#include "viewporter-client-protocol.h"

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

// The app's own objects on the toolkit's connection: made on it, dropped
// when it fails and made again on the next (ConnectionLifecycle).
struct WaylandWindowServer::Private final : public ConnectionSource {
    void build() override;
    void drop() override;
    bool compositorCanReturn() const override;
    void end() override;

    void announce(wl_registry *from, uint32_t name, const char *interface, uint32_t version);
    void place(ShownPanel &panel);
    LayerShellWindow::Role role(const ShownPanel &panel);
    // Applied with the surface's next commit.
    void setInputRegion(wl_surface *surface, const QRegion &region);
    void forget(QWindow *window);
    void dispatch();
    // The overlays' surfaces and shared memory on the connection go.
    void leaveOverlays();
    // The globals, the registry and the queue go, after all that was made
    // of them. On a failed connection libwayland sends none of the requests
    // (it checks the connection's error before each) and only frees the
    // proxies: nothing reaches the failed socket.
    void release();
    WaylandPanelOverlay::Globals globals() const { return {display, compositor, subcompositor, shm, viewporter}; }
    // The thread of the overlays on the connection of now, made for the
    // first of them; none while the connection is lost.
    std::shared_ptr<OverlayFrameThread> overlayThread();
    // Whether the toolkit shows windows through viewports (where the
    // compositor offers fractional scales and viewports).
    bool toolkitViewports() const { return fractionalScales && viewporter; }

    // The app runs on the toolkit's Wayland connection (it may have none at
    // all).
    bool onWayland = false;
    // The connection the objects below are on; none while it is lost.
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_registry *registry = nullptr;
    zwlr_layer_shell_v1 *shell = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wl_shm *shm = nullptr;
    // Where offered: the overlays' buffers at fractional scales.
    wp_viewporter *viewporter = nullptr;
    // Whether the compositor offers fractional scales (the toolkit binds
    // them).
    bool fractionalScales = false;
    bool shellTold = false;
    // Kept through a lost connection: their windows get their roles again
    // on the next.
    std::vector<std::unique_ptr<ShownPanel>> panels;
    // What the compositor's list of windows tells, from whichever list it
    // offers (the first announced where it offers both); kept through a
    // lost connection, with its observers.
    ToplevelReports reports;
    // Bound on this queue, so ended before it; made again, unbound, as a
    // connection is lost.
    std::optional<ForeignToplevelList> toplevels;
    std::optional<PlasmaWindowList> plasmaWindows;
    // Made at the first menu.
    std::unique_ptr<WaylandMenus> menus;
    std::vector<QPointer<LastingPanelOverlay>> overlays;
    // Held by the overlays, which all go before the connection's globals.
    std::weak_ptr<OverlayFrameThread> frameThread;
    ConnectionLifecycle connection{*this};
    QMetaObject::Connection dispatching;
    // Ends the overlays' making of new overlays.
    Lifetime lifetime;
    // Ends the toolkit's asking about a failed connection.
    QObject context;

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
        if (!std::exchange(shellTold, true))
            qCInfo(lcWayland, "Quib: the compositor offers the layer shell; the panels are its layer surfaces");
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
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !viewporter) {
        viewporter = static_cast<wp_viewporter *>(wl_registry_bind(from, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, "wp_fractional_scale_manager_v1") == 0) {
        fractionalScales = true;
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
    if (panel.layer->giveRoleNow()) {
        panel.layer->whenConfigured([this, &panel] {
            panel.show();
            if (panel.window)
                WaylandNative::dropEarlyBufferScale(*panel.window, toolkitViewports());
        });
    } else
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
    if (display)
        wl_display_flush(display);
}

void WaylandWindowServer::Private::dispatch()
{
    if (!display) {
        // Lost: the toolkit's connection of now, once it works, is the next.
        wl_display *now = WaylandNative::display();
        if (now && wl_display_get_error(now) == 0)
            connection.toolkitConnected();
        return;
    }
    // What the toolkit's reader has put on this queue; never reads or waits.
    if (wl_display_dispatch_queue_pending(display, queue) < 0) {
        connection.failed(wl_display_get_error(display));
        return;
    }
    wl_display_flush(display);
}

void WaylandWindowServer::Private::build()
{
    display = WaylandNative::display();
    queue = wl_display_create_queue(display);
    auto *onQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onQueue), queue);
    registry = wl_display_get_registry(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    // The panels get their roles once the shell is announced.
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_flush(display);
}

std::shared_ptr<OverlayFrameThread> WaylandWindowServer::Private::overlayThread()
{
    if (!display)
        return nullptr;
    std::shared_ptr<OverlayFrameThread> thread = frameThread.lock();
    if (!thread) {
        thread = std::make_shared<OverlayFrameThread>(display);
        frameThread = thread;
    }
    return thread;
}

void WaylandWindowServer::Private::leaveOverlays()
{
    for (const QPointer<LastingPanelOverlay> &overlay : overlays) {
        if (overlay)
            overlay->leaveConnection();
    }
}

void WaylandWindowServer::Private::drop()
{
    menus.reset();
    leaveOverlays();
    // The windows shown are hidden, so that the toolkit makes them no
    // surfaces on its next connection before their roles can be given (a
    // surface that has shown a picture takes no role): each shows again,
    // as its owner shows it, once the shell is back, and its new surface
    // gets its role then.
    QList<QPointer<QWindow>> shown;
    for (const auto &panel : panels) {
        panel->layer.reset();
        if (panel->window && panel->window->isVisible())
            shown.append(panel->window);
    }
    // Hiding may reach the app's code, which may show or hide panels.
    for (const QPointer<QWindow> &window : std::as_const(shown)) {
        if (window)
            window->hide();
    }
    // The lists go with their proxies; the screens' states are unknown
    // until a list is bound on the next connection.
    toplevels.emplace(reports);
    plasmaWindows.emplace(reports);
    reports.setListed(false);
    release();
}

bool WaylandWindowServer::Private::compositorCanReturn() const
{
    const std::optional<QString> socket = CompositorSocket::ofSession();
    return WaylandNative::reconnects() && socket && CompositorSocket::listens(*socket);
}

void WaylandWindowServer::Private::end()
{
    QCoreApplication::exit(0);
}

void WaylandWindowServer::Private::release()
{
    // Before version 3 the shell has no destroy request: only the proxy goes.
    if (shell && wl_proxy_get_version(reinterpret_cast<wl_proxy *>(shell)) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(shell);
    else if (shell)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(shell));
    if (compositor)
        wl_compositor_destroy(compositor);
    if (subcompositor)
        wl_subcompositor_destroy(subcompositor);
    if (shm)
        wl_shm_destroy(shm);
    if (viewporter)
        wp_viewporter_destroy(viewporter);
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
    shell = nullptr;
    compositor = nullptr;
    subcompositor = nullptr;
    shm = nullptr;
    viewporter = nullptr;
    fractionalScales = false;
    registry = nullptr;
    queue = nullptr;
    display = nullptr;
    frameThread.reset();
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
    if (!WaylandNative::display()) {
        qCWarning(lcWayland, "Quib: no Wayland connection; the panels stay hidden");
        return;
    }
    d->onWayland = true;
    d->toplevels.emplace(d->reports);
    d->plasmaWindows.emplace(d->reports);
    d->build();
    WaylandNative::whenConnectionFails(d->context, [this](int error) { return d->connection.toolkitMayHandleFailure(error); });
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
    d->leaveOverlays();
    d->panels.clear();
    d->toplevels.reset();
    d->plasmaWindows.reset();
    d->release();
}

void WaylandWindowServer::showPanel(QWindow &window, const QRect &frame, std::function<void()> show)
{
    if (!d->onWayland)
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
    if (d->onWayland)
        d->forget(&window);
}

void WaylandWindowServer::popUpMenu(QMenu &menu, const QPoint &position)
{
    if (!d->shell) {
        qCWarning(lcWayland, "Quib: the compositor offers no layer shell; the menu does not open");
        return;
    }
    if (!d->menus)
        d->menus = std::make_unique<WaylandMenus>(d->display, d->shell, d->toolkitViewports());
    d->menus->popUp(menu, position);
}

void WaylandWindowServer::setInputRegion(QWindow &window, const QRegion &region)
{
    for (const auto &panel : d->panels) {
        if (panel->window == &window)
            panel->inputRegion = region;
    }
    if (!d->compositor)
        return;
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
    std::unique_ptr<WaylandPanelOverlay> overlay = WaylandPanelOverlay::create(d->globals(), d->overlayThread(), window);
    if (!overlay)
        return nullptr;
    auto lasting = std::make_unique<LastingPanelOverlay>(window, std::move(overlay),
                                                         d->lifetime.guard([d = d.get()](QWindow &panel, std::unique_ptr<WaylandPanelOverlay> &made) {
                                                             made = WaylandPanelOverlay::create(d->globals(), d->overlayThread(), panel);
                                                         }));
    std::erase_if(d->overlays, [](const QPointer<LastingPanelOverlay> &each) { return each.isNull(); });
    d->overlays.emplace_back(lasting.get());
    return lasting;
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
