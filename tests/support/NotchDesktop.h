#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

// A client of a private display: paints the desktop white, so the notch
// shows against it, plays another program's windows, and finds the notch in
// a screenshot of the root window.
class NotchDesktop {
public:
    explicit NotchDesktop(const QString &display, const QSize &size);
    ~NotchDesktop();
    NotchDesktop(const NotchDesktop &) = delete;
    NotchDesktop &operator=(const NotchDesktop &) = delete;

    bool isConnected() const { return m_screen != nullptr; }

    enum class Shade { black, white };

    // Paints the desktop in `grey` as a wallpaper setter does: a pixmap as
    // the root window's background, named in the root's _XROOTPMAP_ID and
    // _XSETROOT_ID, from which a compositor draws the desktop (without it a
    // compositor fills the desktop with a colour of its own, grey or black
    // by its version).
    void paintDesktop(int grey);

    // A small window that says it is full screen, made the active one: the
    // notch's screen then shows a full-screen window, while the window
    // itself stays clear of the notch.
    void showFullScreenWindow();
    // Maps a window of another program at `frame`, filled with `shade`,
    // lists it among the clients and makes it the active one. A white window
    // hides what it covers from notchBounds().
    xcb_window_t showWindow(const QRect &frame, Shade shade, bool fullScreen = false);
    // Selects the pointer's motion on the window, as most programs do: the
    // server then gives that motion to this client alone, not to whoever
    // follows the root window.
    void followPointerMotion(xcb_window_t window);
    // Whether a pointer button was pressed on `window`, one shown by
    // showWindow().
    bool wasClicked(xcb_window_t window);
    // Sets or clears the window's full-screen state, as a program does by
    // itself (no other window becomes active).
    void setFullScreen(xcb_window_t window, bool fullScreen);

    // A screenshot of the root window; a null image when it fails.
    QImage screenshot() const;
    // The bounds of what is not the white desktop in the top part of the
    // screen, as a screenshot of the root window shows it.
    QRect notchBounds() const;
    // The same in any picture of a white screen.
    static QRect notchBoundsIn(const QImage &image);
    // Waits (bounded) for the notch to rest at `size`, hung centred from the
    // top edge. The ears taper to a point along the top edge, so their
    // outermost pixels are lighter than the threshold. `last` keeps the
    // bounds seen last, for the failure message.
    bool waitForNotch(const QSize &size, int milliseconds = 8000);
    QRect last() const { return m_last; }

private:
    QString m_display;
    QSize m_size;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_screen_t *m_screen = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    QRect m_last;
    QList<xcb_window_t> m_clients;
    QList<xcb_window_t> m_clicked;
    // Every wallpaper painted, kept until the end: a compositor may still
    // draw from one that was replaced.
    QList<xcb_pixmap_t> m_wallpapers;
};

// A compositing manager (picom) on a private display, started and stopped by
// a test, drawing the whole screen again at every change: without shadows,
// as it starts without a configuration, or with the shadows its sample
// configuration turns on.
class Compositor {
public:
    enum class Shadows { off, on };

    explicit Compositor(const QString &display, Shadows shadows = Shadows::off);
    ~Compositor();
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    // Starts it and waits (bounded) until it owns the display's compositing
    // selection; false when it does not.
    bool start();
    // Stops it and waits for it to end; the selection goes with it.
    void stop();
    // Whether something redirects the screen's windows by hand, as a
    // compositor does to draw them itself: the server lets one client at a
    // time do so, and refuses a second (BadAccess). Owning the selection
    // alone does not say it (a compositor may leave a full-screen window
    // unredirected).
    bool redirectsWindows() const;

private:
    bool ownsSelection() const;

    QString m_display;
    QTemporaryDir m_folder;
    QString m_configuration;
    QProcess m_process;
};
