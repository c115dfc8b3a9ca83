#pragma once

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

class QScreen;
class QWindow;
struct wl_display;
struct wl_output;
struct wl_surface;

// The Wayland objects behind the toolkit's connection, screens and windows
// (Qt's "wayland" platform): the toolkit bound them, and they live as long as
// it keeps them.
namespace WaylandNative {

inline wl_display *display()
{
    return static_cast<wl_display *>(QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

inline wl_output *outputOf(QScreen &screen)
{
    return static_cast<wl_output *>(QGuiApplication::platformNativeInterface()->nativeResourceForScreen("output", &screen));
}

// None before the window is created, and while it is hidden: the toolkit
// makes a new surface each time the window shows.
inline wl_surface *surfaceOf(QWindow &window)
{
    return static_cast<wl_surface *>(QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", &window));
}

} // namespace WaylandNative
