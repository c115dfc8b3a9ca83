#include "Platform/Linux/Wayland/LayerShellWindow.h"

#include "Platform/Linux/Wayland/LayerRole.h"
#include "Platform/Linux/Wayland/SurfaceEndUntold.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <QExposeEvent>
#include <QWindow>

#include <wayland-client.h>

LayerShellWindow::LayerShellWindow(QWindow &window, wl_display *display, zwlr_layer_shell_v1 *shell, const char *nameSpace, const char *what,
                                   std::function<Role()> role)
    : m_window(window)
    , m_display(display)
    , m_shell(shell)
    , m_nameSpace(nameSpace)
    , m_role(std::move(role))
{
    window.installEventFilter(this);
    if (!WaylandNative::whenSurfaceGoes(window, *this, [this] { m_lifecycle.surfaceGoing(); }))
        qCWarning(lcWayland, "Quib: %s (%s); it may fail", surfaceEndUntold, what);
}

bool LayerShellWindow::giveRoleNow()
{
    if (hasSurface() && !m_lifecycle.holdsRole())
        m_lifecycle.surfaceCreated();
    return m_lifecycle.holdsRole();
}

LayerShellWindow::~LayerShellWindow()
{
    m_lifecycle.surfaceGoing();
}

bool LayerShellWindow::eventFilter(QObject *, QEvent *event)
{
    // The toolkit tells a window that hides that it is no longer exposed.
    if (event->type() != QEvent::Expose || !m_window.isVisible())
        return false;
    return !m_lifecycle.exposed();
}

bool LayerShellWindow::hasSurface() const
{
    return WaylandNative::surfaceOf(m_window) != nullptr;
}

void LayerShellWindow::giveRole()
{
    wl_surface *surface = WaylandNative::surfaceOf(m_window);
    const Role role = m_role();
    m_layerRole = std::make_unique<LayerRole>(m_shell, surface, role.output, role.layer, m_nameSpace,
                                              [this](const QSize &size) { m_lifecycle.configured(size); });
    if (role.setUp)
        role.setUp(m_layerRole->get(), surface);
    // Without a buffer: the compositor answers with the configure that lets
    // the toolkit draw.
    wl_surface_commit(surface);
    wl_display_flush(m_display);
}

void LayerShellWindow::dropRole()
{
    m_layerRole.reset();
    wl_display_flush(m_display);
}

void LayerShellWindow::expose()
{
    if (!m_window.isVisible())
        return;
    QExposeEvent expose(QRect(QPoint(), m_window.size()));
    QCoreApplication::sendEvent(&m_window, &expose);
}

void LayerShellWindow::resize(const QSize &size)
{
    if (size != m_window.size())
        m_window.resize(size);
}
