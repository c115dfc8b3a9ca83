#include "HeadlessSway.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char *const swayUser = "quib-sway";

struct Account {
    uid_t uid;
    gid_t gid;
};

std::optional<Account> account(const char *name)
{
    if (const passwd *entry = getpwnam(name))
        return Account{entry->pw_uid, entry->pw_gid};
    return std::nullopt;
}

// The unprivileged user sway runs as under root, created when missing. Tests
// that start at the same time take turns: two useradd runs at once can both
// make the user, with different ids, and the files the first sway made are
// then another user's.
std::optional<Account> unprivilegedAccount(QByteArray &errors)
{
    if (const auto existing = account(swayUser))
        return existing;
    QLockFile turn(QDir::tempPath() + QStringLiteral("/quib-sway-user.lock"));
    if (!turn.tryLock(60000)) {
        errors += "no turn to create the user " + QByteArray(swayUser) + "\n";
        return std::nullopt;
    }
    if (const auto existing = account(swayUser))
        return existing;
    QProcess useradd;
    useradd.setProcessChannelMode(QProcess::MergedChannels);
    useradd.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                              QStringLiteral("/nonexistent"), QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                              QString::fromLatin1(swayUser)});
    if (!useradd.waitForFinished(30000))
        errors += "useradd did not finish\n";
    errors += useradd.readAll();
    const auto created = account(swayUser);
    if (!created)
        errors += "no user " + QByteArray(swayUser) + " for sway, which refuses root\n";
    return created;
}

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

bool writeFile(const QString &path, const QByteArray &contents, QFileDevice::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size() && file.setPermissions(permissions);
}

// Gives `path` and what it holds to `owner`.
bool chownTree(const QString &path, const Account &owner)
{
    if (::chown(QFile::encodeName(path).constData(), owner.uid, owner.gid) != 0)
        return false;
    if (!QFileInfo(path).isDir())
        return true;
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!chownTree(entry.filePath(), owner))
            return false;
    }
    return true;
}

} // namespace

HeadlessSway::HeadlessSway(QSize size)
    : m_size(size)
{
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
}

HeadlessSway::~HeadlessSway()
{
    if (m_sway.state() == QProcess::NotRunning)
        return;
    m_sway.terminate();
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
}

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
    if (!m_folder.isValid()) {
        m_errors += "no folder for sway\n";
        return false;
    }
    const QString folder = m_folder.path();
    std::optional<Account> owner;
    if (::geteuid() == 0 && (!(owner = unprivilegedAccount(m_errors)) || !prepareX11SocketFolder(m_errors)))
        return false;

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
    const QByteArray configuration = QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                                                    "xwayland force\n"
                                                    "default_border none\n"
                                                    // Outputs added later: white.
                                                    "output * bg #ffffff solid_color\n"
                                                    "exec %3\n"
                                                    // The user's shell may be nologin: the terminal runs cat.
                                                    "exec foot cat\n")
                                         .arg(m_size.width())
                                         .arg(m_size.height())
                                         .arg(report)
                                         .toUtf8();
    if (!QDir(folder).mkpath(QStringLiteral("config/foot"))
        || !writeFile(report, "#!/bin/sh\n" + admission + "echo \"$DISPLAY\" > " + displayFile.toUtf8() + ".new && mv " + displayFile.toUtf8() + ".new " + displayFile.toUtf8() + "\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !writeFile(folder + QStringLiteral("/config/sway"), configuration, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !writeFile(folder + QStringLiteral("/config/foot/foot.ini"), "[colors]\nbackground=ffffff\nforeground=ffffff\ncursor=ffffff ffffff\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_errors += "could not write sway's files\n";
        return false;
    }
    if (owner && !chownTree(folder, *owner)) {
        m_errors += "could not give sway's folder to its user\n";
        return false;
    }

    // Nothing of the test's session: sway's own folder is its home and
    // runtime folder.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway.setProcessEnvironment(environment);
    m_sway.setWorkingDirectory(folder);
    if (owner) {
        m_sway.setChildProcessModifier([uid = owner->uid, gid = owner->gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }
    m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), folder + QStringLiteral("/config/sway")});
    if (!m_sway.waitForStarted(5000)) {
        m_errors += "sway did not start\n";
        return false;
    }

    const bool ready = waitUntil(
        [&] {
            if (m_sway.state() == QProcess::NotRunning)
                return true;
            QFile display(displayFile);
            if (m_x11Display.isEmpty() && display.open(QIODevice::ReadOnly))
                m_x11Display = QString::fromUtf8(display.readAll()).trimmed();
            const QStringList sockets = QDir(folder).entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString &socket : sockets) {
                if (!socket.endsWith(QStringLiteral(".lock")))
                    m_waylandDisplay = folder + u'/' + socket;
            }
            for (const QString &socket : QDir(folder).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System))
                m_ipcSocket = folder + u'/' + socket;
            return !m_x11Display.isEmpty() && !m_waylandDisplay.isEmpty() && !m_ipcSocket.isEmpty();
        },
        20000);
    if (!ready || m_sway.state() == QProcess::NotRunning) {
        m_errors += "sway did not get ready\n";
        return false;
    }
    // The terminal covers the output: white in its middle.
    if (!waitUntil(
            [&] {
                const QImage shot = screenshot();
                return !shot.isNull() && qGray(shot.pixel(shot.width() / 2, shot.height() / 2)) > 245;
            },
            20000)) {
        m_errors += "the terminal did not show\n";
        return false;
    }
    return true;
}

QImage HeadlessSway::screenshot(const QString &output) const
{
    QProcess grim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    grim.setProcessEnvironment(environment);
    grim.start(QStringLiteral("grim"), {QStringLiteral("-o"), output.isEmpty() ? QStringLiteral("HEADLESS-1") : output, QStringLiteral("-t"),
                                        QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(10000) || grim.exitStatus() != QProcess::NormalExit || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

QByteArray HeadlessSway::query(const QString &type) const
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-s"), m_ipcSocket, QStringLiteral("-r"), QStringLiteral("-t"), type});
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitStatus() != QProcess::NormalExit || swaymsg.exitCode() != 0)
        return {};
    return swaymsg.readAllStandardOutput();
}

bool HeadlessSway::command(const QStringList &words) const
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_ipcSocket, QStringLiteral("--")} + words);
    return swaymsg.waitForFinished(10000) && swaymsg.exitStatus() == QProcess::NormalExit && swaymsg.exitCode() == 0;
}

QString HeadlessSway::addOutput(const QPoint &position)
{
    const auto names = [&] {
        QStringList found;
        for (const QJsonValue &output : QJsonDocument::fromJson(query(QStringLiteral("get_outputs"))).array())
            found.append(output[QStringLiteral("name")].toString());
        return found;
    };
    const QStringList before = names();
    if (!command({QStringLiteral("create_output")}))
        return {};
    QString added;
    for (const QString &name : names()) {
        if (!before.contains(name))
            added = name;
    }
    if (added.isEmpty()
        || !command({QStringLiteral("output"), added, QStringLiteral("resolution"), QStringLiteral("%1x%2").arg(m_size.width()).arg(m_size.height()),
                     QStringLiteral("position"), QString::number(position.x()), QString::number(position.y())}))
        return {};
    return added;
}

QByteArray HeadlessSway::log()
{
    return m_errors + m_sway.readAll();
}

bool VirtualPointer::start(const HeadlessSway &sway)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
    m_process.process().setProcessEnvironment(environment);
    return m_process.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib-virtual-pointer"),
                           {QString::number(sway.size().width()), QString::number(sway.size().height())})
        && m_process.waitForLine([](const QByteArray &line) { return line == "ready"; }, 10000).has_value();
}

bool VirtualPointer::move(const QPoint &to)
{
    return send("move", to);
}

bool VirtualPointer::click(const QPoint &at)
{
    return send("click", at);
}

bool VirtualPointer::rightClick(const QPoint &at)
{
    return send("right-click", at);
}

bool VirtualPointer::send(const QByteArray &command, const QPoint &to)
{
    const QByteArray position = QByteArray::number(to.x()) + ' ' + QByteArray::number(to.y());
    m_process.writeLine(command + ' ' + position);
    return m_process.waitForLine([&](const QByteArray &line) { return line == "moved " + position; }, 10000).has_value();
}
