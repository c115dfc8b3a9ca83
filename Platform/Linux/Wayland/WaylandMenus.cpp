#include "Platform/Linux/Wayland/WaylandMenus.h"

#include "Platform/Linux/Wayland/LayerShellWindow.h"
#include "Platform/Linux/Wayland/MenuSurfacePlacement.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <wayland-client.h>
// The protocol names an argument `namespace`, a C++ keyword.
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <functional>

namespace {

const char *const menuNamespace = "quib-menu";

struct Output {
    wl_output *output = nullptr;
    QRect frame;
};

// The output `placement` chose among the screens, in the screens' order.
Output outputAt(std::optional<qsizetype> index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!index || *index >= screens.size())
        return {};
    return {WaylandNative::outputOf(*screens[*index]), screens[*index]->geometry()};
}

QList<QRect> outputFrames()
{
    QList<QRect> frames;
    for (const QScreen *screen : QGuiApplication::screens())
        frames.append(screen->geometry());
    return frames;
}

// Where the toolkit placed the menu's `window` on a new surface: exactly
// there, with the keyboard unless a window of the app's has it.
LayerShellWindow::Role menuRole(const QWindow &window)
{
    const MenuSurfacePlacement placement = MenuSurfacePlacement::forMenu(window.geometry(), outputFrames());
    // The keyboard, unless a window of the app's has it: then it stays
    // there, and the toolkit hands the open menu the keys that window gets.
    // Taken from that window, it would leave the app inactive, and the
    // toolkit closes every menu of an inactive app. (The app's state is no
    // guide: it stays active after a menu that had the keyboard goes.)
    const bool appHasKeyboard = QGuiApplication::focusWindow() != nullptr;
    return {outputAt(placement.output).output, LayerSurfacePlacement::Layer::highest, [placement, appHasKeyboard](zwlr_layer_surface_v1 *role, wl_surface *) {
                zwlr_layer_surface_v1_set_size(role, uint32_t(placement.size.width()), uint32_t(placement.size.height()));
                zwlr_layer_surface_v1_set_anchor(role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
                zwlr_layer_surface_v1_set_margin(role, placement.margins.y(), 0, 0, placement.margins.x());
                // Not moved by other surfaces' reserved space: exactly where placed.
                zwlr_layer_surface_v1_set_exclusive_zone(role, -1);
                zwlr_layer_surface_v1_set_keyboard_interactivity(role, appHasKeyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                                                                      : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
            }};
}

} // namespace

// A clear layer surface over a whole output, above ordinary windows and
// below the menus, whose click closes them.
class MenuCatcher final : public QWindow {
public:
    MenuCatcher(const Output &output, zwlr_layer_shell_v1 *shell, wl_display *display, bool toolkitViewports, std::function<void()> clicked)
        : m_clicked(std::move(clicked))
    {
        setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        // The toolkit's idea of where the window is, for the pointer's
        // position on it.
        setGeometry(output.frame);
        create();
        m_layer = std::make_unique<LayerShellWindow>(*this, display, shell, menuNamespace, "the surface under a menu", [output] {
            return LayerShellWindow::Role{output.output, LayerSurfacePlacement::Layer::top, [](zwlr_layer_surface_v1 *role, wl_surface *) {
                                              // Sized by the compositor: the whole output.
                                              zwlr_layer_surface_v1_set_anchor(role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                                                                         | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
                                              zwlr_layer_surface_v1_set_exclusive_zone(role, -1);
                                          }};
        });
        if (m_layer->giveRoleNow()) {
            m_layer->whenConfigured([this, toolkitViewports] {
                show();
                WaylandNative::dropEarlyBufferScale(*this, toolkitViewports);
            });
        } else
            qCWarning(lcWayland, "Quib: a click outside the menu cannot close it: no Wayland surface");
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (!isExposed())
            return;
        QBackingStore store(this);
        const QRect area(QPoint(), size());
        store.resize(size());
        store.beginPaint(area);
        QPainter painter(store.paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.end();
        store.endPaint();
        store.flush(area);
    }
    void mousePressEvent(QMouseEvent *) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
    // Declared last, destroyed first: the role goes before the surface.
    std::unique_ptr<LayerShellWindow> m_layer;
};

WaylandMenus::WaylandMenus(wl_display *display, zwlr_layer_shell_v1 *shell, bool toolkitViewports)
    : m_display(display)
    , m_shell(shell)
    , m_toolkitViewports(toolkitViewports)
{
}

WaylandMenus::~WaylandMenus()
{
    if (m_menu)
        m_menu->close();
    delete m_catcher;
    for (const QPointer<LayerShellWindow> &layer : std::as_const(m_menuLayers))
        delete layer;
}

void WaylandMenus::popUp(QMenu &menu, const QPoint &position)
{
    // Gone with the menus' windows.
    m_menuLayers.removeIf([](const QPointer<LayerShellWindow> &gone) { return gone.isNull(); });
    QList<QMenu *> menus = menu.findChildren<QMenu *>();
    menus.prepend(&menu);
    for (QMenu *each : std::as_const(menus)) {
        // Without a role: the window bypasses the window manager before it
        // first shows. winId() creates it.
        each->winId();
        QWindow &window = *each->windowHandle();
        window.setFlag(Qt::BypassWindowManagerHint);
        if (!window.findChild<LayerShellWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
            auto *layer = new LayerShellWindow(window, m_display, m_shell, menuNamespace, "a menu", [&window] { return menuRole(window); });
            layer->setParent(&window);
            m_menuLayers.append(layer);
        }
    }

    m_menu = &menu;
    delete m_catcher;
    const Output output = outputAt(MenuSurfacePlacement::forMenu(QRect(position, QSize(1, 1)), outputFrames()).output);
    QPointer<QMenu> opened(&menu);
    m_catcher = new MenuCatcher(output, m_shell, m_display, m_toolkitViewports, [opened] {
        if (opened)
            opened->close();
    });
    // Gone once the menu is: the catcher may be the one closing it.
    QObject::connect(&menu, &QMenu::aboutToHide, m_catcher, &QObject::deleteLater);
    menu.popup(position);
}

