#include "Platform/Linux/Wayland/WaylandMenus.h"

#include "Platform/Linux/Wayland/LayerRole.h"
#include "Platform/Linux/Wayland/MenuSurfacePlacement.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <QBackingStore>
#include <QExposeEvent>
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

} // namespace

// The window of one menu: each wl_surface the toolkit makes for it (a new
// one each time it shows) becomes a layer surface where the toolkit placed
// the window. The toolkit draws a window without a role as soon as it shows,
// and a layer surface must not get a picture before its first configure:
// the window's expose events wait for it.
class MenuSurface final : public QObject {
    Q_OBJECT
public:
    MenuSurface(QWindow &window, zwlr_layer_shell_v1 *shell, wl_display *display)
        : QObject(&window)
        , m_window(window)
        , m_shell(shell)
        , m_display(display)
    {
        window.installEventFilter(this);
        // The toolkit destroys the surface when the window hides; the role
        // goes first.
        if (!WaylandNative::whenSurfaceGoes(window, *this, [this] { release(); }))
            qCWarning(lcPlatform, "Quib: the toolkit does not tell when a menu's Wayland surface goes; the menu may fail");
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The toolkit tells a window that hides that it is no longer exposed.
        if (event->type() != QEvent::Expose || !m_window.isVisible())
            return false;
        if (!m_role)
            place();
        return !(m_role && m_role->isConfigured());
    }

private:
    void release()
    {
        m_role.reset();
        wl_display_flush(m_display);
    }

    void place()
    {
        wl_surface *surface = WaylandNative::surfaceOf(m_window);
        if (!surface) {
            qCWarning(lcPlatform, "Quib: a menu has no Wayland surface; it stays hidden");
            return;
        }
        const MenuSurfacePlacement placement = MenuSurfacePlacement::forMenu(m_window.geometry(), outputFrames());
        m_role = std::make_unique<LayerRole>(m_shell, surface, outputAt(placement.output).output, LayerSurfacePlacement::Layer::overlay,
                                             menuNamespace, [this] { configured(); });
        zwlr_layer_surface_v1 *role = m_role->get();
        zwlr_layer_surface_v1_set_size(role, uint32_t(placement.size.width()), uint32_t(placement.size.height()));
        zwlr_layer_surface_v1_set_anchor(role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_margin(role, placement.margins.y(), 0, 0, placement.margins.x());
        // Not moved by other surfaces' reserved space: exactly where placed.
        zwlr_layer_surface_v1_set_exclusive_zone(role, -1);
        // The keyboard, unless a window of the app's has it: then it stays
        // there, and the toolkit hands the open menu the keys that window
        // gets. Taken from that window, it would leave the app inactive,
        // and the toolkit closes every menu of an inactive app. (The app's
        // state is no guide: it stays active after a menu that had the
        // keyboard goes.)
        const bool appHasKeyboard = QGuiApplication::focusWindow() != nullptr;
        zwlr_layer_surface_v1_set_keyboard_interactivity(role, appHasKeyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                                                              : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(surface);
        wl_display_flush(m_display);
    }

    // The exposes withheld so far, as one. The role configured may have gone
    // since, and a new one wait for its own configure.
    void configured()
    {
        if (!m_window.isVisible() || !m_role || !m_role->isConfigured())
            return;
        QExposeEvent expose(QRect(QPoint(), m_window.size()));
        QCoreApplication::sendEvent(&m_window, &expose);
    }

    QWindow &m_window;
    zwlr_layer_shell_v1 *const m_shell;
    wl_display *const m_display;
    std::unique_ptr<LayerRole> m_role;
};

// A clear layer surface over a whole output, above ordinary windows and
// below the menus, whose click closes them.
class MenuCatcher final : public QWindow {
public:
    MenuCatcher(const Output &output, zwlr_layer_shell_v1 *shell, wl_display *display, std::function<void()> clicked)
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
        wl_surface *surface = WaylandNative::surfaceOf(*this);
        if (!surface) {
            qCWarning(lcPlatform, "Quib: a click outside the menu cannot close it: no Wayland surface");
            return;
        }
        m_role = std::make_unique<LayerRole>(shell, surface, output.output, LayerSurfacePlacement::Layer::top, menuNamespace, [this] { show(); });
        zwlr_layer_surface_v1 *role = m_role->get();
        // Sized by the compositor: the whole output.
        zwlr_layer_surface_v1_set_anchor(role, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                   | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(role, -1);
        wl_surface_commit(surface);
        wl_display_flush(display);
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
    std::unique_ptr<LayerRole> m_role;
};

WaylandMenus::WaylandMenus(wl_display *display, zwlr_layer_shell_v1 *shell)
    : m_display(display)
    , m_shell(shell)
{
}

WaylandMenus::~WaylandMenus()
{
    delete m_catcher;
}

void WaylandMenus::popUp(QMenu &menu, const QPoint &position)
{
    QList<QMenu *> menus = menu.findChildren<QMenu *>();
    menus.prepend(&menu);
    for (QMenu *each : std::as_const(menus)) {
        // Without a role: the window bypasses the window manager before it
        // first shows. winId() creates it.
        each->winId();
        QWindow &window = *each->windowHandle();
        window.setFlag(Qt::BypassWindowManagerHint);
        if (!window.findChild<MenuSurface *>(QString(), Qt::FindDirectChildrenOnly))
            new MenuSurface(window, m_shell, m_display);
    }

    delete m_catcher;
    const Output output = outputAt(MenuSurfacePlacement::forMenu(QRect(position, QSize(1, 1)), outputFrames()).output);
    QPointer<QMenu> opened(&menu);
    m_catcher = new MenuCatcher(output, m_shell, m_display, [opened] {
        if (opened)
            opened->close();
    });
    // Gone once the menu is: the catcher may be the one closing it.
    QObject::connect(&menu, &QMenu::aboutToHide, m_catcher, &QObject::deleteLater);
    menu.popup(position);
}

#include "WaylandMenus.moc"
