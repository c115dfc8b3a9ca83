#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWindow>

#include <wayland-client.h>

#include <cstring>
#include <functional>
#include <utility>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <qpa/qplatformwindow_p.h>
#else
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
#include <QtGui/qscreen_platform.h>
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtGui/qguiapplication_platform.h>
#endif

// Every contact the app has with Qt's Wayland platform ("wayland") beyond
// Qt's public interface, in one place. Qt's public native interfaces are
// used where the Qt in use has them: QNativeInterface::QWaylandApplication
// (Qt 6.5) for the connection, QNativeInterface::QWaylandScreen (6.7) for an
// output. The rest is QtWayland's own behaviour, which moves between
// versions; checked on Qt 6.4 and 6.8:
// - a window's wl_surface: QPlatformNativeInterface's resource "surface"
//   (before 6.8), the private QNativeInterface::Private::QWaylandWindow's
//   surface() (6.8);
// - QtWayland destroys a window's wl_surface each time the window hides, and
//   makes a new one when it shows. Before 6.8 its platform window's
//   wlSurfaceDestroyed() (no public signal; connected by name) comes just
//   before; from 6.8 on it comes after the surface is gone, and so does the
//   private QWaylandWindow's typed surfaceDestroyed(). QWindow::visibleChanged
//   (public) comes before the platform window hides, and so before;
// - a failed connection (the compositor ended): Qt 6.4 ends the process
//   (_exit(1)) at once, from whichever of its two reader threads' dispatch
//   meets the failure first. Qt 6.8's reader thread hands the failure to its
//   QtWaylandClient::QWaylandDisplay through a queued call, which ends the
//   process (_exit(-1)) or, where QT_WAYLAND_RECONNECT is set (read as the
//   connection is made, Qt 6.6 on), connects again in place: it removes
//   every screen (a placeholder screen stands in), destroys the surfaces of
//   the windows (telling surfaceDestroyed), connects to the same socket
//   (_exit(1) when that fails: one try), waits on the main thread for the
//   compositor's answer, adds the new connection's screens and gives the
//   windows shown new surfaces, without a new expose. The old wl_display is
//   left as it is, never read or written again. display() is the new
//   connection from then on.
// - from 6.5 on, where the compositor offers both viewports and fractional
//   scales, QtWayland shows each window through a viewport it makes as the
//   window shows, and from then on sets no buffer scale: see
//   dropEarlyBufferScale().
//
// The Wayland objects behind the toolkit's connection, screens and windows:
// the toolkit bound them, and they live as long as it keeps them. None
// where the app does not run on Qt's Wayland platform.
namespace WaylandNative {

inline wl_display *display()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    return static_cast<wl_display *>(QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
#endif
}

inline wl_output *outputOf(QScreen &screen)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    const auto *wayland = screen.nativeInterface<QNativeInterface::QWaylandScreen>();
    return wayland ? wayland->output() : nullptr;
#else
    return static_cast<wl_output *>(QGuiApplication::platformNativeInterface()->nativeResourceForScreen("output", &screen));
#endif
}

// None before the window is created, and while it is hidden: the toolkit
// makes a new surface each time the window shows.
inline wl_surface *surfaceOf(QWindow &window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const auto *wayland = window.nativeInterface<QNativeInterface::Private::QWaylandWindow>();
    return wayland ? wayland->surface() : nullptr;
#else
    return static_cast<wl_surface *>(QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", &window));
#endif
}

// Calls the handler given to whenSurfaceGoes: a slot, for a signal that
// only has a name.
class SurfaceGoing final : public QObject {
    Q_OBJECT
public:
    SurfaceGoing(QObject &context, std::function<void()> handler)
        : QObject(&context)
        , m_handler(std::move(handler))
    {
    }

public Q_SLOTS:
    void going() { m_handler(); }

private:
    const std::function<void()> m_handler;
};

// Calls `handler` each time the toolkit destroys `window`'s wl_surface,
// before it does where the toolkit tells so (whatever holds the surface, a
// role or a subsurface, goes first), until `context` is destroyed. The
// handler may run twice for one surface, and must then do nothing the
// second time. False when `window` is no Wayland window of the toolkit's.
[[nodiscard]] inline bool whenSurfaceGoes(QWindow &window, QObject &context, std::function<void()> handler)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    auto *wayland = window.nativeInterface<QNativeInterface::Private::QWaylandWindow>();
    if (!wayland)
        return false;
    // Hiding goes through visibleChanged first; any other loss of the
    // surface is told only after it.
    QObject::connect(&window, &QWindow::visibleChanged, &context, [handler](bool visible) {
        if (!visible)
            handler();
    });
    QObject::connect(wayland, &QNativeInterface::Private::QWaylandWindow::surfaceDestroyed, &context, handler);
    return true;
#else
    // FIXME: before 6.8 the toolkit's signal is connected by its name, so a
    // toolkit that renames it is found only at run time (the warning the
    // callers log, SurfaceEndUntold.h). Once Qt 6.8 is the oldest served
    // (Debian 12 no longer is), this branch and SurfaceGoing go.
    auto *platformWindow = dynamic_cast<QObject *>(window.handle());
    return platformWindow && QObject::connect(platformWindow, SIGNAL(wlSurfaceDestroyed()), new SurfaceGoing(context, std::move(handler)), SLOT(going()));
#endif
}

// Where the toolkit shows windows through viewports (from Qt 6.5 on, where
// `compositorOffersFractionalScales`: viewports and fractional scales),
// resets the buffer scale of `window`, which has just shown, to 1. The
// toolkit set one, at the scale the compositor prefers for the surface, if
// the compositor told that before the window showed: it tells a surface
// with a role, and the app gives a window's surface its role before the
// window first shows. Left in place, that scale (2 at an output's 1.5)
// applies to the toolkit's buffers of fractional scales too, and a buffer
// not divisible by it is a protocol error that ends the connection. Before
// the window's next commit, its first buffer at a fractional scale.
inline void dropEarlyBufferScale(QWindow &window, bool compositorOffersFractionalScales)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (!compositorOffersFractionalScales)
        return;
    if (wl_surface *surface = surfaceOf(window))
        wl_surface_set_buffer_scale(surface, 1);
#else
    Q_UNUSED(window);
    Q_UNUSED(compositorOffersFractionalScales);
#endif
}

// Whether the toolkit connects again where its connection fails, in place
// of ending the process.
inline bool reconnects()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    return qEnvironmentVariableIsSet("QT_WAYLAND_RECONNECT");
#else
    return false;
#endif
}

// Asks whether the toolkit may handle the failure of its connection, each
// time it is about to: the queued calls to its display object while the
// connection has failed. Held back (dropped) while the answer is no.
class FailureGate final : public QObject {
public:
    FailureGate(QObject &context, std::function<bool(int error)> mayHandle)
        : QObject(&context)
        , m_mayHandle(std::move(mayHandle))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall || std::strcmp(watched->metaObject()->className(), "QtWaylandClient::QWaylandDisplay") != 0)
            return false;
        wl_display *connection = display();
        const int error = connection ? wl_display_get_error(connection) : 0;
        return error != 0 && !m_mayHandle(error);
    }

private:
    const std::function<bool(int)> m_mayHandle;
};

// Calls `mayHandle` with the error each time the toolkit is about to handle
// the failure of its connection (connect again, or end the process), where
// the app can come before it (Qt 6.8), until `context` is destroyed; the
// toolkit does not handle it while the answer is false.
inline void whenConnectionFails(QObject &context, std::function<bool(int error)> mayHandle)
{
    new FailureGate(context, std::move(mayHandle));
}

} // namespace WaylandNative
