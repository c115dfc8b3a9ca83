#include "NotchDesktop.h"

#include "CompositeRequest.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "Platform/Linux/X11/XcbRoundTrip.h"
#include "Wait.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <cstdlib>
#include <utility>

NotchDesktop::NotchDesktop(const QString &display, const QSize &size)
    : m_display(display)
    , m_size(size)
    , m_connection(xcb_connect(display.toUtf8().constData(), nullptr), xcb_disconnect)
{
    if (xcb_connection_has_error(m_connection.get()))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
    xcb_ewmh_init_atoms_replies(&m_ewmh, xcb_ewmh_init_atoms(m_connection.get(), &m_ewmh), nullptr);
    paintDesktop(255);
}

NotchDesktop::~NotchDesktop()
{
    if (!m_screen)
        return;
    for (const xcb_pixmap_t wallpaper : std::as_const(m_wallpapers))
        xcb_free_pixmap(m_connection.get(), wallpaper);
    xcb_flush(m_connection.get());
    xcb_ewmh_connection_wipe(&m_ewmh);
}

void NotchDesktop::paintDesktop(int grey)
{
    xcb_connection_t *c = m_connection.get();
    const uint16_t level = uint16_t(grey * 257);
    const auto color = xcbReply(xcb_alloc_color_reply(c, xcb_alloc_color(c, m_screen->default_colormap, level, level, level), nullptr));
    if (!color)
        return;
    const xcb_pixmap_t wallpaper = xcb_generate_id(c);
    xcb_create_pixmap(c, m_screen->root_depth, wallpaper, m_screen->root, m_size.width(), m_size.height());
    const xcb_gcontext_t context = xcb_generate_id(c);
    xcb_create_gc(c, context, wallpaper, XCB_GC_FOREGROUND, &color->pixel);
    const xcb_rectangle_t all{0, 0, uint16_t(m_size.width()), uint16_t(m_size.height())};
    xcb_poly_fill_rectangle(c, wallpaper, context, 1, &all);
    xcb_free_gc(c, context);
    m_wallpapers.append(wallpaper);

    xcb_change_window_attributes(c, m_screen->root, XCB_CW_BACK_PIXMAP, &wallpaper);
    xcb_clear_area(c, 0, m_screen->root, 0, 0, 0, 0);
    for (const QByteArray &name : {QByteArrayLiteral("_XROOTPMAP_ID"), QByteArrayLiteral("_XSETROOT_ID")}) {
        const auto atom = xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr));
        if (atom)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &wallpaper);
    }
    xcbRoundTrip(m_connection.get());
}

void NotchDesktop::showFullScreenWindow()
{
    showWindow(QRect(100, 600, 200, 100), Shade::black, true);
}

xcb_window_t NotchDesktop::showWindow(const QRect &frame, Shade shade, bool fullScreen)
{
    xcb_connection_t *c = m_connection.get();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t pixel = shade == Shade::black ? m_screen->black_pixel : m_screen->white_pixel;
    const uint32_t values[] = {pixel, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_screen->root, frame.x(), frame.y(), frame.width(), frame.height(), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (fullScreen)
        setFullScreen(window, true);
    xcb_map_window(c, window);
    m_clients.append(window);
    xcb_ewmh_set_client_list(&m_ewmh, 0, m_clients.size(), m_clients.data());
    xcb_ewmh_set_active_window(&m_ewmh, 0, window);
    xcbRoundTrip(m_connection.get());
    return window;
}

void NotchDesktop::followPointerMotion(xcb_window_t window)
{
    const uint32_t mask = XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(m_connection.get(), window, XCB_CW_EVENT_MASK, &mask);
    xcbRoundTrip(m_connection.get());
}

bool NotchDesktop::wasClicked(xcb_window_t window)
{
    xcbRoundTrip(m_connection.get());
    while (const XcbReply<xcb_generic_event_t> event = xcbReply(xcb_poll_for_event(m_connection.get()))) {
        if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
            m_clicked.append(reinterpret_cast<xcb_button_press_event_t *>(event.get())->event);
    }
    return m_clicked.contains(window);
}

void NotchDesktop::setFullScreen(xcb_window_t window, bool fullScreen)
{
    xcb_atom_t state = m_ewmh._NET_WM_STATE_FULLSCREEN;
    xcb_ewmh_set_wm_state(&m_ewmh, window, fullScreen ? 1 : 0, &state);
    xcbRoundTrip(m_connection.get());
}

QImage NotchDesktop::screenshot() const
{
    QProcess shot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    shot.setProcessEnvironment(environment);
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!waitForEnd(shot, 5000))
        return {};
    return QImage::fromData(shot.readAllStandardOutput(), "PNG");
}

QRect NotchDesktop::notchBounds() const
{
    return notchBoundsIn(screenshot());
}

QRect NotchDesktop::notchBoundsIn(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < std::min(image.height(), 400); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool NotchDesktop::waitForNotch(const QSize &size, int milliseconds)
{
    return waitUntil(
        [&] {
            m_last = notchBounds();
            return m_last.top() == 0 && m_last.width() <= size.width() && m_last.width() >= size.width() - 6
                && std::abs(m_last.height() - size.height()) <= 1 && std::abs(m_last.center().x() + 0.5 - m_size.width() / 2.0) <= 1;
        },
        milliseconds);
}

Compositor::Compositor(const QString &display, Shadows shadows)
    : m_display(display)
    // No configuration file of the user's: picom's own defaults.
    , m_configuration(QStringLiteral("/dev/null"))
{
    if (shadows == Shadows::on) {
        m_configuration = m_folder.filePath(QStringLiteral("picom.conf"));
        QFile file(m_configuration);
        if (!file.open(QIODevice::WriteOnly) || file.write("shadow = true;\n") < 0)
            m_configuration.clear();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

Compositor::~Compositor()
{
    stop();
}

bool Compositor::start()
{
    if (m_configuration.isEmpty())
        return false;
    // The whole screen drawn again at every change: picom 12 at times reads
    // back an empty region for a window's damage and keeps showing an old
    // picture there; the tests look at what the app draws, not at how the
    // compositor tracks its changes.
    m_process.start(QStringLiteral("picom"), {QStringLiteral("--config"), m_configuration, QStringLiteral("--backend"), QStringLiteral("xrender"),
                                              QStringLiteral("--no-use-damage")});
    if (!m_process.waitForStarted(5000))
        return false;
    return waitUntil([&] { return m_process.state() == QProcess::Running && ownsSelection(); }, 10000);
}

void Compositor::stop()
{
    endProcess(m_process, 5000);
}

bool Compositor::ownsSelection() const
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(m_display.toUtf8().constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    const auto atom = xcbReply(xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 0, name.size(), name.constData()), nullptr));
    if (!atom)
        return false;
    const auto owner = xcbReply(xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool Compositor::redirectsWindows() const
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(m_display.toUtf8().constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    constexpr quint8 redirectSubwindows = 2;
    constexpr quint8 manualUpdate = 1;
    struct {
        quint8 opcodes[2] = {};
        quint16 length = 0;
        xcb_window_t window = XCB_NONE;
        quint8 update = manualUpdate;
        quint8 padding[3] = {};
    } request;
    request.window = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    // A redirection this connection made itself ends with it.
    return compositeRequest(connection.get(), redirectSubwindows, &request, sizeof(request)) == XCB_ACCESS;
}
