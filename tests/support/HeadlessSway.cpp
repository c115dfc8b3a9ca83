#include "HeadlessSway.h"

#include "CompositorUser.h"
#include "Wait.h"
#include "WriteFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const char *const swayUser = "quib-sway";

// X servers keep their sockets in /tmp/.X11-unix, which a system makes
// world-writable and sticky at boot. Where it is missing, XWayland run as
// sway's user makes it its own, and no X server of another user can put its
// socket there.
bool prepareX11SocketFolder(QByteArray &errors)
{
    const char *const path = "/tmp/.X11-unix";
    if (::mkdir(path, 01777) != 0 && errno != EEXIST) {
        errors += "could not make " + QByteArray(path) + ": " + std::strerror(errno) + "\n";
        return false;
    }
    struct stat folder {};
    if (::lstat(path, &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        errors += QByteArray(path) + " is no folder\n";
        return false;
    }
    if ((folder.st_uid != 0 && ::chown(path, 0, 0) != 0) || ((folder.st_mode & 07777) != 01777 && ::chmod(path, 01777) != 0)) {
        errors += "could not make " + QByteArray(path) + " everyone's: " + std::strerror(errno) + "\n";
        return false;
    }
    return true;
}

// Runs swaymsg on the IPC socket `socket`: its output, or nothing when sway
// refused.
std::optional<QByteArray> swaymsg(const QString &socket, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), socket} + arguments);
    if (!waitForEnd(process, 10000) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool holdsWindowOf(const QJsonObject &node, qint64 pid)
{
    if (node[QStringLiteral("pid")].toInteger() == pid)
        return true;
    for (const QString &children : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue &child : node[children].toArray()) {
            if (holdsWindowOf(child.toObject(), pid))
                return true;
        }
    }
    return false;
}

} // namespace

// One sway process: its folder (its home, runtime and configuration folder,
// given to sway's user), its sockets and its commands. Stopped when
// destroyed.
class HeadlessSway::Compositor {
public:
    explicit Compositor(std::optional<CompositorUser> owner)
        : m_owner(owner)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~Compositor()
    {
        endProcess(m_process, 5000);
    }
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    QString folder() const { return m_folder.path(); }
    QString waylandDisplay() const { return m_waylandDisplay; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Starts sway with `configuration` and the wlroots `backend` variables,
    // after the files already put in its folder, and waits (bounded) for its
    // sockets; false (with the reason in `errors`) when they do not come.
    bool start(const QByteArray &configuration, const QProcessEnvironment &backend, QByteArray &errors)
    {
        const QString folder = m_folder.path();
        if (!m_folder.isValid() || !QDir(folder).mkpath(QStringLiteral("config"))
            || !writeFile(folder + QStringLiteral("/config/sway"), configuration, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            errors += "could not write sway's configuration\n";
            return false;
        }
        if (m_owner && !m_owner->own(folder)) {
            errors += "could not give sway's folder to its user\n";
            return false;
        }
        // Nothing of the test's session: sway's own folder is its home and
        // runtime folder.
        QProcessEnvironment environment = backend;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        if (m_owner)
            m_process.setChildProcessModifier([owner = *m_owner] { owner.become(CompositorUser::Rights::none); });
        m_process.start(QStringLiteral("sway"), {QStringLiteral("-c"), folder + QStringLiteral("/config/sway")});
        if (!m_process.waitForStarted(5000)) {
            errors += "sway did not start\n";
            return false;
        }
        const bool ready = waitUntil(
            [&] {
                if (!isRunning())
                    return true;
                for (const QString &socket : QDir(folder).entryList({QStringLiteral("wayland-*")}, QDir::System)) {
                    if (!socket.endsWith(QStringLiteral(".lock")))
                        m_waylandDisplay = folder + u'/' + socket;
                }
                for (const QString &socket : QDir(folder).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System))
                    m_ipcSocket = folder + u'/' + socket;
                return !m_waylandDisplay.isEmpty() && !m_ipcSocket.isEmpty();
            },
            20000);
        if (!ready || !isRunning()) {
            errors += "sway did not get ready\n";
            return false;
        }
        return true;
    }

    std::optional<QByteArray> message(const QStringList &arguments) const { return swaymsg(m_ipcSocket, arguments); }
    bool command(const QStringList &words) const { return message(QStringList{QStringLiteral("--")} + words).has_value(); }
    QByteArray query(const QString &type) const
    {
        return message({QStringLiteral("-r"), QStringLiteral("-t"), type}).value_or(QByteArray());
    }
    QStringList outputNames() const
    {
        QStringList found;
        for (const QJsonValue &output : QJsonDocument::fromJson(query(QStringLiteral("get_outputs"))).array())
            found.append(output[QStringLiteral("name")].toString());
        return found;
    }
    // Creates an output of sway's (on the backend it runs); its name, empty
    // when sway refused.
    QString createOutput() const
    {
        const QStringList before = outputNames();
        if (!command({QStringLiteral("create_output")}))
            return {};
        for (const QString &name : outputNames()) {
            if (!before.contains(name))
                return name;
        }
        return {};
    }
    QByteArray log() { return m_process.isOpen() ? m_process.readAll() : QByteArray(); }

private:
    std::optional<CompositorUser> m_owner;
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_waylandDisplay;
    QString m_ipcSocket;
};

HeadlessSway::HeadlessSway(QSize size, Backend backend)
    : m_size(size)
    , m_backend(backend)
{
}

HeadlessSway::~HeadlessSway() = default;

QStringList HeadlessSway::missingPrograms()
{
    QStringList missing;
    for (const char *program : {"sway", "Xwayland", "foot", "grim", "xhost"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing.append(QString::fromLatin1(program));
    }
    return missing;
}

bool HeadlessSway::start()
{
    std::optional<CompositorUser> owner;
    if (::geteuid() == 0 && (!(owner = CompositorUser::find(swayUser, m_errors)) || !prepareX11SocketFolder(m_errors)))
        return false;
    const QString resolution = QStringLiteral("resolution %1x%2").arg(m_size.width()).arg(m_size.height());

    QProcessEnvironment backend;
    if (m_backend == Backend::Nested) {
        // The host's first output shows the session's first output: a
        // window alone on it, without a border, as large as the output.
        m_host = std::make_unique<Compositor>(owner);
        QProcessEnvironment headless;
        headless.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        if (!m_host->start(QStringLiteral("output HEADLESS-1 %1 position 0 0\ndefault_border none\n").arg(resolution).toUtf8(), headless, m_errors))
            return false;
        backend.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("wayland"));
        backend.insert(QStringLiteral("WAYLAND_DISPLAY"), m_host->waylandDisplay());
    } else {
        backend.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    }
    m_session = std::make_unique<Compositor>(owner);
    const QString folder = m_session->folder();

    // sway reports XWayland's display through a script of its own start-up,
    // once the display admits the test's user: XWayland admits sway's user
    // alone.
    const QString displayFile = folder + QStringLiteral("/display");
    const QString report = folder + QStringLiteral("/report-display");
    QByteArray admission;
    if (owner) {
        const passwd *tester = getpwuid(::geteuid());
        if (!tester) {
            m_errors += "the test's user has no name\n";
            return false;
        }
        admission = "xhost +si:localuser:" + QByteArray(tester->pw_name) + " > /dev/null && ";
    }
    // A nested output's size is its window's.
    const QString firstOutputPlace = m_backend == Backend::Nested ? QString() : resolution + u' ';
    const QByteArray configuration = QStringLiteral("output %1 %2position 0 0\n"
                                                    "xwayland force\n"
                                                    "default_border none\n"
                                                    // Outputs added later: white.
                                                    "output * bg #ffffff solid_color\n"
                                                    "exec %3\n"
                                                    // The user's shell may be nologin: the terminal runs cat.
                                                    "exec foot cat\n")
                                         .arg(firstOutput(), firstOutputPlace, report)
                                         .toUtf8();
    // Colours only, keys every version of foot takes alike; the cursor is
    // drawn in the text's colour.
    const QString terminalConfiguration = folder + QStringLiteral("/config/foot/foot.ini");
    if (!QDir(folder).mkpath(QStringLiteral("config/foot"))
        || !writeFile(report, "#!/bin/sh\n" + admission + "echo \"$DISPLAY\" > " + displayFile.toUtf8() + ".new && mv " + displayFile.toUtf8() + ".new " + displayFile.toUtf8() + "\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !writeFile(terminalConfiguration, "[colors]\nbackground=ffffff\nforeground=ffffff\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_errors += "could not write sway's files\n";
        return false;
    }
    // A key the installed foot does not take would show as a coloured line
    // over the terminal: foot's own check says why first.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("foot"), {QStringLiteral("--check-config"), QStringLiteral("--config"), terminalConfiguration});
    if (!waitForEnd(check, 10000) || check.exitCode() != 0) {
        m_errors += "foot refuses the terminal's configuration:\n" + check.readAll();
        return false;
    }
    if (!m_session->start(configuration, backend, m_errors))
        return false;

    if (!waitUntil(
            [&] {
                QFile display(displayFile);
                if (display.open(QIODevice::ReadOnly))
                    m_x11Display = QString::fromUtf8(display.readAll()).trimmed();
                return !m_session->isRunning() || !m_x11Display.isEmpty();
            },
            20000)
        || !m_session->isRunning()) {
        m_errors += "XWayland's display did not come\n";
        return false;
    }
    // The terminal covers the output, white from edge to edge: a message of
    // foot's or sway's would show in colour.
    QImage shot;
    if (!waitUntil(
            [&] {
                shot = screenshot();
                if (shot.isNull())
                    return false;
                for (int y = 0; y < shot.height(); ++y) {
                    for (int x = 0; x < shot.width(); ++x) {
                        if (qGray(shot.pixel(x, y)) <= 245)
                            return false;
                    }
                }
                return true;
            },
            20000)) {
        m_errors += "the terminal did not cover the output in white";
        if (!shot.isNull()) {
            const QString saved = QDir::tempPath() + QStringLiteral("/quib-sway-terminal.png");
            if (shot.save(saved))
                m_errors += " (" + saved.toUtf8() + ")";
        }
        m_errors += "\n";
        return false;
    }
    return true;
}

QString HeadlessSway::waylandDisplay() const
{
    return m_session ? m_session->waylandDisplay() : QString();
}

QString HeadlessSway::firstOutput() const
{
    return m_backend == Backend::Nested ? QStringLiteral("WL-1") : QStringLiteral("HEADLESS-1");
}

QImage HeadlessSway::screenshot(const QString &output) const
{
    QProcess grim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
    grim.setProcessEnvironment(environment);
    grim.start(QStringLiteral("grim"), {QStringLiteral("-o"), output.isEmpty() ? firstOutput() : output, QStringLiteral("-t"), QStringLiteral("ppm"),
                                        QStringLiteral("-")});
    if (!waitForEnd(grim, 10000) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

QByteArray HeadlessSway::query(const QString &type) const
{
    return m_session ? m_session->query(type) : QByteArray();
}

bool HeadlessSway::showsWindowOf(qint64 pid) const
{
    return holdsWindowOf(QJsonDocument::fromJson(query(QStringLiteral("get_tree"))).object(), pid);
}

bool HeadlessSway::command(const QStringList &words) const
{
    return m_session && m_session->command(words);
}

QString HeadlessSway::addOutput(const QPoint &position)
{
    if (!m_session)
        return {};
    const QString place = QStringLiteral("position %1 %2").arg(position.x()).arg(position.y());
    const QString resolution = QStringLiteral("resolution %1x%2").arg(m_size.width()).arg(m_size.height());
    if (m_backend == Backend::Headless) {
        const QString added = m_session->createOutput();
        if (added.isEmpty() || !command(QStringList{QStringLiteral("output"), added} + resolution.split(u' ') + place.split(u' ')))
            return {};
        return added;
    }

    // A host output of its own, focused, where the session's new window
    // opens alone.
    const QString hostOutput = m_host->createOutput();
    if (hostOutput.isEmpty() || !m_host->command(QStringList{QStringLiteral("output"), hostOutput} + resolution.split(u' '))
        || !m_host->command({QStringLiteral("focus"), QStringLiteral("output"), hostOutput}))
        return {};
    const QString added = m_session->createOutput();
    if (added.isEmpty())
        return {};
    // The window's size reaches the session's output through the host.
    qint64 window = 0;
    const bool shown = waitUntil([&] {
        for (const QJsonValue &output : QJsonDocument::fromJson(m_host->query(QStringLiteral("get_tree"))).object()[QStringLiteral("nodes")].toArray()) {
            if (output[QStringLiteral("name")].toString() != hostOutput)
                continue;
            for (const QJsonValue &workspace : output[QStringLiteral("nodes")].toArray()) {
                for (const QJsonValue &node : workspace[QStringLiteral("nodes")].toArray())
                    window = node[QStringLiteral("id")].toInteger();
            }
        }
        for (const QJsonValue &output : QJsonDocument::fromJson(query(QStringLiteral("get_outputs"))).array()) {
            const QJsonObject rect = output[QStringLiteral("rect")].toObject();
            if (output[QStringLiteral("name")].toString() == added && rect[QStringLiteral("width")].toInt() == m_size.width()
                && rect[QStringLiteral("height")].toInt() == m_size.height())
                return window != 0;
        }
        return false;
    });
    if (!shown || !command(QStringList{QStringLiteral("output"), added} + place.split(u' ')))
        return {};
    m_hostWindows.insert(added, window);
    return added;
}

bool HeadlessSway::removeOutput(const QString &name)
{
    const auto window = m_hostWindows.constFind(name);
    if (m_backend != Backend::Nested || window == m_hostWindows.constEnd()) {
        m_errors += "no output " + name.toUtf8() + " of a nested session to take away\n";
        return false;
    }
    // The session's backend takes the closing of its window for the
    // output's going.
    if (!m_host->command({QStringLiteral("[con_id=%1]").arg(*window), QStringLiteral("kill")}))
        return false;
    m_hostWindows.remove(name);
    return waitUntil([&] { return !m_session->outputNames().contains(name); });
}

QByteArray HeadlessSway::log()
{
    QByteArray written = m_errors;
    if (m_host)
        written += "The host's sway:\n" + m_host->log();
    if (m_session)
        written += m_session->log();
    return written;
}

bool HeadlessSway::startPointer(VirtualPointer &pointer) const
{
    return pointer.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib-virtual-pointer"), {QString::number(m_size.width()), QString::number(m_size.height())},
                         waylandDisplay());
}
