#pragma once

#include "CompositorUser.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

class PrivateBus;
class VirtualPointer;

// A headless KWin (`kwin_wayland --virtual`) for one test: outputs of one
// size side by side from the left, each covered by a white window of a test
// tool's (foot, the terminal, dies on KWin's virtual outputs) that KWin
// places over it without a frame, so the app's panels show against white. KWin runs on the test's private
// session bus, started through kwin_wayland_wrapper, which keeps the
// Wayland socket and starts KWin again when it crashes.
//
// KWin offers its restricted protocols and interfaces (fake input, the
// window list, screenshots) only to programs whose desktop entries ask for
// them: the harness gives KWin entries for its own tools, and KWin finds
// the app's launcher entry of this build. Pictures come from KWin's
// screenshot interface, KWin's own view of its windows from scripts it runs
// (their print() goes to KWin's log, which the harness reads).
//
// A test running as root runs KWin as the unprivileged user "quib-kwin",
// with the one right to read root's processes' executables, by which KWin
// tells its clients apart. Stopped when destroyed.
class HeadlessKWin {
public:
    // One of KWin's windows, as its scripts see it.
    struct Window {
        // The program's name for its windows (a Wayland window's app id);
        // empty for a surface that gives none.
        QString resourceClass;
        QString caption;
        QRect frame;
        qint64 processId = 0;
        bool fullScreen = false;
    };

    // `bus` admits every user (PrivateBus::Users::all). Outputs of
    // `outputSize` pixels at `scale`.
    HeadlessKWin(PrivateBus &bus, QSize outputSize = QSize(1280, 800), int outputs = 2, double scale = 1);
    ~HeadlessKWin();
    HeadlessKWin(const HeadlessKWin &) = delete;
    HeadlessKWin &operator=(const HeadlessKWin &) = delete;

    // The programs this needs that the machine lacks, by name; empty when
    // it has them all.
    static QStringList missingPrograms();

    // Starts KWin and waits (bounded) until it is on the bus and the white
    // windows cover every output (in its pictures, where it takes them); false (with the reason in
    // log()) when it does not get there.
    bool start();
    // The value for WAYLAND_DISPLAY: the socket's absolute path.
    QString waylandDisplay() const { return m_waylandDisplay; }
    // In pixels, as the pictures are.
    QSize outputSize() const { return m_outputSize; }
    double scale() const { return m_scale; }
    int outputCount() const { return m_outputs; }
    // Output `index` in the desktop's coordinates (points: its size in
    // pixels over the scale), and its name.
    QRect output(int index) const;
    static QString outputName(int index);

    // Whether KWin takes pictures: its screenshot effect needs OpenGL, and
    // KWin 6 composites with QPainter where there is no GPU.
    bool canTakeScreenshots() const { return m_screenshots; }
    // A picture of output `index` (KWin's screenshot interface); a null
    // image when it fails.
    QImage screenshot(int index) const;
    // Starts `pointer` as a pointer of KWin's fake input, its positions the
    // desktop's.
    bool startPointer(VirtualPointer &pointer) const;

    // Runs `body`, the body of a JavaScript function, as a KWin script
    // with `workspace` and its windows at hand, and returns what the
    // function returned (as JSON); none when KWin did not run it in time or
    // it threw (the error in log()).
    std::optional<QJsonValue> evaluate(const QString &body);
    // Every window KWin lists, bottom to top where KWin tells its stacking
    // (KWin 6), else in its list's order; none when the script failed.
    std::optional<QList<Window>> windows();
    // Waits (bounded) until the white window over output `index` has heard
    // a press of a button at `at` (the desktop's coordinates); whether it
    // did: a press there that reached no other surface.
    bool waitForPress(int index, const QPoint &at);
    // Makes the white window over output `index` full screen, or ordinary again
    // and back over its output; whether KWin took it.
    bool setFullScreen(int index, bool fullScreen);

    // Ends KWin the way a crash does and waits (bounded) until the wrapper
    // has started it again on the same socket, it is back on the bus and
    // new white windows cover the outputs; false (with the reason in log())
    // when it does not come back.
    bool restartCompositor();
    // Ends the session as logging out does: the wrapper ends, and KWin with
    // it. Waits (bounded) for both; whether they ended and the socket went.
    bool endSession();

    // What KWin and the white windows' tool wrote, and why a step failed.
    QByteArray log();

private:
    class Backdrop;

    // Sets every output's scale where KWin did not take it from --scale.
    bool scaleOutputs();
    bool startBackdrops();
    bool waitForWhiteOutputs();
    // KWin's process under the wrapper; 0 when none runs.
    qint64 compositorProcess() const;
    bool isOnBus() const;
    // Reads KWin's log so far into m_log.
    void readLog();

    PrivateBus &m_bus;
    QDBusConnection m_connection;
    QSize m_outputSize;
    int m_outputs;
    double m_scale;
    bool m_screenshots = false;
    std::optional<CompositorUser> m_user;
    QTemporaryDir m_folder;
    QString m_waylandDisplay;
    QProcess m_wrapper;
    QByteArray m_log;
    // Why KWin gave no picture last.
    mutable QByteArray m_screenshotError;
    int m_scripts = 0;
    // Declared after the wrapper, ended before it.
    std::vector<std::unique_ptr<Backdrop>> m_backdrops;
};
