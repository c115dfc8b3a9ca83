#include "HeadlessKWin.h"

#include "PrivateBus.h"
#include "VirtualPointer.h"
#include "Wait.h"
#include "WriteFile.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

const char *const kwinUser = "quib-kwin";
const QString kwinService = QStringLiteral("org.kde.KWin");
const QString backdropTool = QStringLiteral(QUIB_BINARY_DIR "/bin/quib-backdrop");
const QString fakePointerTool = QStringLiteral(QUIB_BINARY_DIR "/bin/quib-fake-pointer");
// KDE's tool that sets the outputs' scales (KWin 6 starts its virtual
// outputs at scale 1 whatever --scale says).
const QString screenTool = QStringLiteral("/usr/bin/kscreen-doctor");

// A desktop entry for the program at `path` that asks KWin for `key`'s
// restricted `interfaces`. KWin matches a client's executable against the
// entries' Exec by canonical path.
QByteArray desktopEntry(const QString &path, const QByteArray &key, const QByteArray &interfaces)
{
    return "[Desktop Entry]\nType=Application\nName=" + QFileInfo(path).fileName().toUtf8() + "\nExec=" + QFileInfo(path).canonicalFilePath().toUtf8()
        + "\nNoDisplay=true\n" + key + "=" + interfaces + "\n";
}

// Reads the pipe `descriptor` until its writer closes it, at most
// `milliseconds`; none when it did not close in time.
std::optional<QByteArray> readToEnd(int descriptor, int milliseconds)
{
    QByteArray data;
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        pollfd readable{descriptor, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[65536];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return data;
        data.append(buffer, count);
    }
}

} // namespace

// The white windows over the outputs (tests/tools/Backdrop.cpp), one
// process for all of them.
class HeadlessKWin::Backdrop {
public:
    explicit Backdrop(const QString &waylandDisplay, int outputs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_process.setProcessEnvironment(environment);
        m_process.start(backdropTool, {QString::number(outputs)});
    }
    ~Backdrop() { endProcess(m_process, 3000); }
    Backdrop(const Backdrop &) = delete;
    Backdrop &operator=(const Backdrop &) = delete;

    // Waits (bounded) until the compositor has shown every window.
    bool waitUntilShown()
    {
        return waitUntil([&] { return m_output.contains("shown\n") || m_process.state() == QProcess::NotRunning; }, 20000)
            && m_output.contains("shown\n");
    }
    // Waits (bounded) until the window over output `index` has heard a
    // press at `at`, its own coordinates.
    bool waitForPress(int index, const QPoint &at)
    {
        const QByteArray press = QStringLiteral("pressed %1 %2 %3\n").arg(index).arg(at.x()).arg(at.y()).toUtf8();
        return waitUntil([&] { return m_output.contains(press); }, 10000);
    }
    QByteArray log()
    {
        collect();
        return m_errors;
    }

private:
    void collect()
    {
        m_output += m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
    }
    bool waitUntil(const std::function<bool()> &condition, int milliseconds)
    {
        return ::waitUntil(
            [&] {
                collect();
                return condition();
            },
            milliseconds);
    }

    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

HeadlessKWin::HeadlessKWin(PrivateBus &bus, QSize outputSize, int outputs, double scale)
    : m_bus(bus)
    , m_connection(bus.connect(QStringLiteral("headless-kwin")))
    , m_outputSize(outputSize)
    , m_outputs(outputs)
    , m_scale(scale)
{
    m_wrapper.setProcessChannelMode(QProcess::MergedChannels);
}

HeadlessKWin::~HeadlessKWin()
{
    m_backdrops.clear();
    endProcess(m_wrapper, 10000);
}

QStringList HeadlessKWin::missingPrograms()
{
    QStringList missing;
    for (const char *program : {"kwin_wayland", "kwin_wayland_wrapper"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing.append(QString::fromLatin1(program));
    }
    return missing;
}

QRect HeadlessKWin::output(int index) const
{
    const QSize points = (QSizeF(m_outputSize) / m_scale).toSize();
    return QRect(QPoint(index * points.width(), 0), points);
}

QString HeadlessKWin::outputName(int index)
{
    return QStringLiteral("Virtual-%1").arg(index);
}

bool HeadlessKWin::start()
{
    if (!m_bus.isRunning()) {
        m_log += "no private bus\n";
        return false;
    }
    if (::geteuid() == 0 && !(m_user = CompositorUser::find(kwinUser, m_log)))
        return false;
    const QString folder = m_folder.path();
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    // The installed program carries file capabilities (CAP_SYS_NICE or
    // CAP_SYS_RESOURCE, by version) that a container's bounding set may
    // lack, and then the kernel refuses to run it; and a program with file
    // capabilities loses the rights it inherits. A copy carries none, and
    // the wrapper finds it first on its PATH.
    const QDir made(folder);
    if (!m_folder.isValid() || !made.mkpath(QStringLiteral("bin")) || !made.mkpath(QStringLiteral("data/applications"))
        || !made.mkpath(QStringLiteral("scripts")) || !made.mkpath(QStringLiteral("config/menus"))
        || !QFile::copy(installed, folder + QStringLiteral("/bin/kwin_wayland"))) {
        m_log += "could not prepare KWin's folder\n";
        return false;
    }
    const QString applications = folder + QStringLiteral("/data/applications/");
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    if (!writeFile(applications + QStringLiteral("quib-fake-pointer.desktop"),
                   desktopEntry(fakePointerTool, "X-KDE-Wayland-Interfaces", "org_kde_kwin_fake_input"), readable)
        || (QFile::exists(screenTool)
            && !writeFile(applications + QStringLiteral("quib-screen-tool.desktop"),
                          desktopEntry(screenTool, "X-KDE-Wayland-Interfaces", "kde_output_management_v2,kde_output_device_registry_v2"), readable))
        || !writeFile(applications + QStringLiteral("quib-test.desktop"),
                      desktopEntry(QCoreApplication::applicationFilePath(), "X-KDE-DBUS-Restricted-Interfaces", "org.kde.KWin.ScreenShot2"),
                      readable)
        // KDE's service cache indexes the desktop entries a menu names, and
        // Debian's KWin 6 comes without one (Plasma brings its own).
        || !writeFile(folder + QStringLiteral("/config/menus/applications.menu"),
                      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\" \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                      "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>\n",
                      readable)
        // KWin 6 holds the pointer at the edge between two outputs for a
        // while (its barrier), absolute moves of the fake pointer too.
        || !writeFile(folder + QStringLiteral("/config/kwinrc"), "[EdgeBarrier]\nEdgeBarrier=0\nCornerBarrier=false\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || (m_user && !m_user->own(folder))) {
        m_log += "could not write KWin's files\n";
        return false;
    }

    // Nothing of the test's session but its bus: KWin's folder is its home
    // and runtime folder. Its data folders hold the tools' desktop entries
    // and this build's launcher entry, the app's.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), folder + QStringLiteral("/bin:") + qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral(QUIB_BINARY_DIR "/share:/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The scripts' print().
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kwin_scripting.debug=true"));
    m_wrapper.setProcessEnvironment(environment);
    m_wrapper.setWorkingDirectory(folder);
    if (m_user)
        m_wrapper.setChildProcessModifier([user = *m_user] { user.become(CompositorUser::Rights::readProcesses); });
    m_wrapper.start(QStringLiteral("kwin_wayland_wrapper"),
                    // KWin's width and height are the outputs' sizes in points.
                    {QStringLiteral("--virtual"), QStringLiteral("--width"), QString::number(output(0).width()), QStringLiteral("--height"),
                     QString::number(output(0).height()), QStringLiteral("--output-count"), QString::number(m_outputs), QStringLiteral("--scale"),
                     QString::number(m_scale)});
    if (!m_wrapper.waitForStarted(5000)) {
        m_log += "kwin_wayland_wrapper did not start\n";
        return false;
    }
    const bool ready = waitUntil(
        [&] {
            if (m_wrapper.state() == QProcess::NotRunning)
                return true;
            for (const QString &socket : QDir(folder).entryList({QStringLiteral("wayland-*")}, QDir::System)) {
                if (!socket.endsWith(QStringLiteral(".lock")))
                    m_waylandDisplay = folder + u'/' + socket;
            }
            return !m_waylandDisplay.isEmpty() && isOnBus();
        },
        30000);
    if (!ready || m_wrapper.state() == QProcess::NotRunning) {
        m_log += "KWin did not get ready\n";
        return false;
    }
    return scaleOutputs() && startBackdrops();
}

bool HeadlessKWin::scaleOutputs()
{
    if (m_scale == 1)
        return true;
    // KWin 5 lists no outputs to its scripts, and takes --scale.
    std::optional<QJsonValue> scaled;
    if (!waitUntil([&] { return (scaled = evaluate(QStringLiteral("return (workspace.screens || []).map(screen => screen.devicePixelRatio);"))).has_value(); })) {
        m_log += "KWin did not tell its outputs' scales\n";
        return false;
    }
    if (std::ranges::all_of(scaled->toArray(), [&](const QJsonValue &scale) { return scale.toDouble() == m_scale; }))
        return true;
    // Side by side at the new size, as KWin would not move them.
    QStringList settings;
    for (int index = 0; index < m_outputs; ++index) {
        settings << QStringLiteral("output.%1.scale.%2").arg(outputName(index)).arg(m_scale)
                 << QStringLiteral("output.%1.position.%2,0").arg(outputName(index)).arg(output(index).x());
    }
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(screenTool, settings);
    const bool ran = tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    m_log += tool.readAll();
    if (!ran) {
        m_log += "kscreen-doctor did not set the outputs' scales\n";
        return false;
    }
    return true;
}

bool HeadlessKWin::startBackdrops()
{
    m_backdrops.clear();
    m_backdrops.push_back(std::make_unique<Backdrop>(m_waylandDisplay, m_outputs));
    if (!m_backdrops.back()->waitUntilShown()) {
        m_log += "the white windows did not show\n";
        return false;
    }
    // Without a frame, each over its output, below the layer surfaces.
    QString place;
    for (int index = 0; index < m_outputs; ++index) {
        const QRect frame = output(index);
        place += QStringLiteral("if (window.caption == 'quib-backdrop-%1') { window.noBorder = true; window.frameGeometry = {x: %2, y: %3, width: %4, height: %5}; "
                                "placed += 1; }\n")
                     .arg(index)
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height());
    }
    const auto placed = evaluate(QStringLiteral("let placed = 0;\nfor (const window of windows()) {\n") + place + QStringLiteral("}\nreturn placed;"));
    if (!placed || placed->toInt() != m_outputs) {
        m_log += "KWin did not place the white windows\n";
        return false;
    }
    // KWin takes pictures through an effect that needs OpenGL: without a
    // GPU, KWin 6 composites with QPainter.
    const QDBusMessage supported = m_connection.call(
        QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Effects"), QStringLiteral("org.kde.kwin.Effects"), QStringLiteral("isEffectSupported"))
        << QStringLiteral("screenshot"));
    m_screenshots = supported.type() == QDBusMessage::ReplyMessage && !supported.arguments().isEmpty() && supported.arguments().constFirst().toBool();
    return !m_screenshots || waitForWhiteOutputs();
}

bool HeadlessKWin::waitForWhiteOutputs()
{
    // Where the app's panels hang at the top centre: shown already when the
    // app goes on through a restart.
    const QRect panels(m_outputSize.width() / 2 - 200, 0, 400, 120);
    for (int index = 0; index < m_outputs; ++index) {
        QImage shot;
        const bool white = waitUntil(
            [&] {
                shot = screenshot(index);
                if (shot.isNull())
                    return false;
                for (int y = 0; y < shot.height(); y += 4) {
                    for (int x = 0; x < shot.width(); x += 4) {
                        if (qGray(shot.pixel(x, y)) <= 245 && !panels.contains(x, y))
                            return false;
                    }
                }
                return true;
            },
            20000);
        if (!white) {
            m_log += "output " + outputName(index).toUtf8() + " did not turn white";
            if (shot.isNull())
                m_log += " (no picture: " + m_screenshotError + ")";
            const QString saved = QDir::tempPath() + QStringLiteral("/quib-kwin-output-%1.png").arg(index);
            if (!shot.isNull() && shot.save(saved))
                m_log += " (" + saved.toUtf8() + ")";
            m_log += "\n";
            return false;
        }
    }
    return true;
}

QImage HeadlessKWin::screenshot(int index) const
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    // The message holds a copy of the pipe's writing end: gone with it
    // before the reading, which ends when every writer has closed its end.
    const QDBusMessage reply = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                           QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureScreen"));
        call << outputName(index) << QVariantMap{{QStringLiteral("native-resolution"), true}} << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
        ::close(pipe[1]);
        return m_connection.call(call, QDBus::Block, 10000);
    }();
    if (reply.type() != QDBusMessage::ReplyMessage)
        m_screenshotError = reply.errorMessage().toUtf8();
    // KWin writes the picture after its answer, from a thread of its own.
    const std::optional<QByteArray> data = reply.type() == QDBusMessage::ReplyMessage ? readToEnd(pipe[0], 10000) : std::nullopt;
    ::close(pipe[0]);
    if (!data || reply.arguments().isEmpty())
        return {};
    const QVariantMap metadata = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    const int width = metadata.value(QStringLiteral("width")).toInt();
    const int height = metadata.value(QStringLiteral("height")).toInt();
    const int stride = metadata.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(metadata.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || qsizetype(stride) * height > data->size())
        return {};
    return QImage(reinterpret_cast<const uchar *>(data->constData()), width, height, stride, format).convertToFormat(QImage::Format_RGB32);
}

bool HeadlessKWin::waitForPress(int index, const QPoint &at)
{
    return !m_backdrops.empty() && m_backdrops.back()->waitForPress(index, at - output(index).topLeft());
}

bool HeadlessKWin::startPointer(VirtualPointer &pointer) const
{
    return pointer.start(fakePointerTool, {}, m_waylandDisplay);
}

std::optional<QJsonValue> HeadlessKWin::evaluate(const QString &body)
{
    const int number = ++m_scripts;
    const QString name = QStringLiteral("quib-script-%1").arg(number);
    const QString path = m_folder.filePath(QStringLiteral("scripts/%1.js").arg(name));
    // windows(): every window, bottom to top where KWin tells its stacking
    // (KWin 6's workspace.stackingOrder), else KWin 5's list.
    const QString script = QStringLiteral("function windows() {\n"
                                          "    const list = workspace.stackingOrder !== undefined ? workspace.stackingOrder : workspace.clientList();\n"
                                          "    const all = [];\n"
                                          "    for (let i = 0; i < list.length; ++i)\n"
                                          "        all.push(list[i]);\n"
                                          "    return all;\n"
                                          "}\n"
                                          "try {\n"
                                          "    const result = (function() {\n%1\n})();\n"
                                          "    print('%2 result ' + JSON.stringify(result === undefined ? null : result));\n"
                                          "} catch (error) {\n"
                                          "    print('%2 error ' + error);\n"
                                          "}\n")
                               .arg(body, name);
    if (!writeFile(path, script.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther)) {
        m_log += "could not write the script " + path.toUtf8() + "\n";
        return std::nullopt;
    }
    const QDBusMessage loaded = m_connection.call(
        QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("loadScript"))
        << path << name);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()) {
        m_log += "KWin did not load the script: " + loaded.errorMessage().toUtf8() + "\n";
        return std::nullopt;
    }
    const int id = loaded.arguments().constFirst().toInt();
    // KWin 6 puts each script under /Scripting, KWin 5 at the root.
    bool ran = false;
    for (const QString &object : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        const QDBusMessage run =
            m_connection.call(QDBusMessage::createMethodCall(kwinService, object, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")));
        if ((ran = run.type() == QDBusMessage::ReplyMessage))
            break;
    }
    const QByteArray marker = name.toUtf8() + ' ';
    QByteArray line;
    const bool answered = ran && waitUntil(
                                     [&] {
                                         readLog();
                                         const qsizetype at = m_log.indexOf(marker);
                                         const qsizetype end = at < 0 ? -1 : m_log.indexOf('\n', at);
                                         if (end < 0)
                                             return false;
                                         line = m_log.mid(at + marker.size(), end - at - marker.size());
                                         return true;
                                     },
                                     10000);
    m_connection.call(
        QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"))
        << name);
    if (!answered) {
        m_log += "KWin did not run the script " + name.toUtf8() + "\n";
        return std::nullopt;
    }
    if (!line.startsWith("result "))
        return std::nullopt;
    // A value of its own is no JSON document: wrapped in an array.
    const QJsonDocument document = QJsonDocument::fromJson('[' + line.mid(7) + ']');
    if (!document.isArray())
        return std::nullopt;
    return document.array().first();
}

std::optional<QList<HeadlessKWin::Window>> HeadlessKWin::windows()
{
    const auto listed = evaluate(QStringLiteral(
        "return windows().map(window => ({resourceClass: String(window.resourceClass), caption: String(window.caption), pid: window.pid,\n"
        "    fullScreen: window.fullScreen, x: window.frameGeometry.x, y: window.frameGeometry.y,\n"
        "    width: window.frameGeometry.width, height: window.frameGeometry.height}));"));
    if (!listed || !listed->isArray())
        return std::nullopt;
    QList<Window> found;
    for (const QJsonValue &each : listed->toArray()) {
        const QJsonObject window = each.toObject();
        found.append({window[QStringLiteral("resourceClass")].toString(), window[QStringLiteral("caption")].toString(),
                      QRect(window[QStringLiteral("x")].toInt(), window[QStringLiteral("y")].toInt(), window[QStringLiteral("width")].toInt(),
                            window[QStringLiteral("height")].toInt()),
                      window[QStringLiteral("pid")].toInteger(), window[QStringLiteral("fullScreen")].toBool()});
    }
    return found;
}

bool HeadlessKWin::setFullScreen(int index, bool fullScreen)
{
    const QString caption = QStringLiteral("quib-backdrop-%1").arg(index);
    const QString state = fullScreen ? QStringLiteral("true") : QStringLiteral("false");
    const auto found = evaluate(QStringLiteral("for (const window of windows()) {\n"
                                               "    if (window.caption != '%1')\n"
                                               "        continue;\n"
                                               "    window.fullScreen = %2;\n"
                                               "    if (workspace.activeWindow !== undefined)\n"
                                               "        workspace.activeWindow = window;\n"
                                               "    else\n"
                                               "        workspace.activeClient = window;\n"
                                               "    return true;\n"
                                               "}\n"
                                               "return false;")
                                    .arg(caption, state));
    // KWin changes a Wayland window's state once the window has taken it.
    const auto inState = [&] {
        for (const Window &window : windows().value_or(QList<Window>())) {
            if (window.caption == caption)
                return window.fullScreen == fullScreen;
        }
        return false;
    };
    if (!found || !found->toBool() || !waitUntil(inState, 10000)) {
        m_log += "KWin did not change the full-screen state of " + caption.toUtf8() + "\n";
        return false;
    }
    if (fullScreen)
        return true;
    // Back over its output: KWin restores the frame the window had before
    // KWin itself placed it.
    const QRect frame = output(index);
    const auto placed = evaluate(QStringLiteral("for (const window of windows()) {\n"
                                                "    if (window.caption == '%1') {\n"
                                                "        window.frameGeometry = {x: %2, y: %3, width: %4, height: %5};\n"
                                                "        return true;\n"
                                                "    }\n"
                                                "}\n"
                                                "return false;")
                                     .arg(caption)
                                     .arg(frame.x())
                                     .arg(frame.y())
                                     .arg(frame.width())
                                     .arg(frame.height()));
    return placed && placed->toBool();
}

qint64 HeadlessKWin::compositorProcess() const
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_wrapper.processId());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + u'/' + task + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            QFile name(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
            if (!child.trimmed().isEmpty() && name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "kwin_wayland")
                return child.trimmed().toLongLong();
        }
    }
    return 0;
}

bool HeadlessKWin::isOnBus() const
{
    return m_connection.interface()->isServiceRegistered(kwinService);
}

bool HeadlessKWin::restartCompositor()
{
    const qint64 crashed = compositorProcess();
    const QString owner = m_connection.interface()->serviceOwner(kwinService);
    if (crashed == 0 || ::kill(pid_t(crashed), SIGKILL) != 0) {
        m_log += "no KWin to end\n";
        return false;
    }
    const bool back = waitUntil(
        [&] {
            const qint64 running = compositorProcess();
            return m_wrapper.state() == QProcess::NotRunning
                || (running != 0 && running != crashed && isOnBus() && m_connection.interface()->serviceOwner(kwinService).value() != owner);
        },
        30000);
    if (!back || m_wrapper.state() == QProcess::NotRunning) {
        m_log += "the wrapper did not start KWin again\n";
        return false;
    }
    // The white windows went with the compositor they were shown on.
    return startBackdrops();
}

bool HeadlessKWin::endSession()
{
    m_backdrops.clear();
    const qint64 compositor = compositorProcess();
    readLog();
    endProcess(m_wrapper, 10000);
    const bool ended = m_wrapper.state() == QProcess::NotRunning && (compositor == 0 || waitUntil([&] { return ::kill(pid_t(compositor), 0) != 0; }, 10000));
    if (!ended)
        m_log += "the session did not end\n";
    else if (QFileInfo::exists(m_waylandDisplay))
        m_log += "the wrapper left its socket behind\n";
    return ended && !QFileInfo::exists(m_waylandDisplay);
}

void HeadlessKWin::readLog()
{
    if (m_wrapper.isOpen())
        m_log += m_wrapper.readAll();
}

QByteArray HeadlessKWin::log()
{
    readLog();
    QByteArray written = m_log;
    for (const auto &backdrop : m_backdrops)
        written += "The white windows:\n" + backdrop->log();
    return written;
}
