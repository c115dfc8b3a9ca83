#pragma once

#include "VirtualPointer.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

// A headless sway (software rendering, no input devices) with XWayland for
// one test, showing one foot terminal, white, over its whole output (its
// text and cursor white too): a Wayland window beside the X windows of the
// app.
// sway refuses to run as root, so a test running as root runs it as the
// unprivileged user "quib-sway", created for the purpose when missing; the
// test's own clients (grim, the virtual pointer, the app) keep the test's
// user and reach the compositor through its socket's path. Stopped when
// destroyed.
class HeadlessSway {
public:
    // Where sway's outputs are.
    enum class Backend {
        // wlroots' headless backend: outputs in memory alone, which sway
        // 1.7 never takes away ("output ... disable" is answered with
        // success and not carried out).
        Headless,
        // Windows of a second sway of the test's own, headless (wlroots'
        // wayland backend): each output a window there, one on each of its
        // outputs; closing the window takes the output away, as unplugging
        // a display does.
        Nested,
    };

    explicit HeadlessSway(QSize size = QSize(1280, 800), Backend backend = Backend::Headless);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway &) = delete;
    HeadlessSway &operator=(const HeadlessSway &) = delete;

    // The programs this needs that the machine lacks, by name; empty when
    // it has them all.
    static QStringList missingPrograms();

    // Starts it and waits (bounded) until XWayland's display is known and
    // the terminal covers the first output, white from edge to edge (foot
    // shows a mistake in its configuration in colour at the top); false
    // (with the reason in log()) when it does not.
    bool start();
    // The value for WAYLAND_DISPLAY: the socket's absolute path.
    QString waylandDisplay() const;
    // The value for DISPLAY: XWayland's ":N".
    QString x11Display() const { return m_x11Display; }
    QSize size() const { return m_size; }
    // The output the session starts with ("HEADLESS-1", or "WL-1" nested).
    QString firstOutput() const;
    // A picture of the whole first output, or of the output named `output`
    // (grim); a null image when it fails.
    QImage screenshot(const QString &output = {}) const;
    // Runs a command of sway's (swaymsg), such as "fullscreen enable";
    // whether sway took it.
    bool command(const QStringList &words) const;
    // What sway answers about `type` ("get_tree", "get_outputs"), as JSON.
    QByteArray query(const QString &type) const;
    // Whether sway shows a window of process `pid` (in its tree, tiled or
    // floating).
    bool showsWindowOf(qint64 pid) const;
    // Adds an output of this size at `position` of the layout, white where
    // nothing covers it; its name ("HEADLESS-2"), empty when sway refused.
    QString addOutput(const QPoint &position);
    // Takes the output `name` away (Nested only), and waits (bounded) until
    // sway no longer lists it; whether it went.
    bool removeOutput(const QString &name);
    // Starts `pointer` as a pointer of the compositor's own (wlroots'
    // virtual-pointer protocol), its positions those of the first output.
    bool startPointer(VirtualPointer &pointer) const;
    // What sway and its clients wrote, and why start() failed.
    QByteArray log();

private:
    class Compositor;

    QSize m_size;
    Backend m_backend;
    // Declared before the session's sway, destroyed after it: the session
    // shows its outputs in the host's windows.
    std::unique_ptr<Compositor> m_host;
    std::unique_ptr<Compositor> m_session;
    QString m_x11Display;
    // The host's window of each output added to a nested session, by the
    // output's name.
    QHash<QString, qint64> m_hostWindows;
    QByteArray m_errors;
};
