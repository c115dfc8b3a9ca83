#pragma once

#include "LineProcess.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// A headless sway (wlroots' headless backend, software rendering, no input
// devices) with XWayland for one test, showing one foot terminal, white,
// over its whole output (its text and cursor white too): a Wayland window
// beside the X windows of the app.
// sway refuses to run as root, so a test running as root runs it as the
// unprivileged user "quib-sway", created for the purpose when missing; the
// test's own clients (grim, the virtual pointer, the app) keep the test's
// user and reach the compositor through its socket's path. Stopped when
// destroyed.
class HeadlessSway {
public:
    explicit HeadlessSway(QSize size = QSize(1280, 800));
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway &) = delete;
    HeadlessSway &operator=(const HeadlessSway &) = delete;

    // The programs this needs that the machine lacks, by name; empty when
    // it has them all.
    static QStringList missingPrograms();

    // Starts it and waits (bounded) until XWayland's display is known and
    // the terminal shows; false (with the reason in log()) when it does not.
    bool start();
    // The value for WAYLAND_DISPLAY: the socket's absolute path.
    QString waylandDisplay() const { return m_waylandDisplay; }
    // The value for DISPLAY: XWayland's ":N".
    QString x11Display() const { return m_x11Display; }
    QSize size() const { return m_size; }
    // A picture of the whole first output, or of the output named `output`
    // (grim); a null image when it fails.
    QImage screenshot(const QString &output = {}) const;
    // Runs a command of sway's (swaymsg), such as "fullscreen enable";
    // whether sway took it.
    bool command(const QStringList &words) const;
    // What sway answers about `type` ("get_tree", "get_outputs"), as JSON.
    QByteArray query(const QString &type) const;
    // Adds an output of this size at `position` of the layout, white where
    // nothing covers it; its name ("HEADLESS-2"), empty when sway refused.
    QString addOutput(const QPoint &position);
    // What sway and its clients wrote, and why start() failed.
    QByteArray log();

private:
    QSize m_size;
    QTemporaryDir m_folder;
    QProcess m_sway;
    QString m_waylandDisplay;
    QString m_x11Display;
    QString m_ipcSocket;
    QByteArray m_errors;
};

// A pointer of the compositor's own (wlroots' virtual-pointer protocol),
// moved to absolute positions of its output.
class VirtualPointer {
public:
    // Connects to `sway`; false when it cannot.
    bool start(const HeadlessSway &sway);
    // Moves it to `to` and waits (bounded) until the compositor has handled
    // the move; false when it has not.
    bool move(const QPoint &to);
    // Moves it to `at` and clicks the left or the right button there, the
    // same way.
    bool click(const QPoint &at);
    bool rightClick(const QPoint &at);

private:
    bool send(const QByteArray &command, const QPoint &at);

    LineProcess m_process;
};
