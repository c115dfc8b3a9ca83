#include "Platform/Linux/LinuxWorkspace.h"

#include "Platform/Linux/IconTheme.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/OutsideImage.h"
#include "Support/ChildEnvironment.h"
#include "Support/Log.h"
#include "Support/Observers.h"
#include "Support/OutsideFile.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <gio/gdesktopappinfo.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QString fromGChar(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Desktop entries and their icon files are anyone's to replace: read them
// as outside files, never through a path GLib or Qt would open as it is.
constexpr qint64 largestIconFile = 8 * 1024 * 1024;

// The desktop entry at `path`; null when it cannot be read as one.
GDesktopAppInfo *desktopEntry(const QString &path)
{
    const std::optional<QByteArray> contents = OutsideFile::read(path, LinuxProcessTable::largestDesktopEntry);
    if (!contents)
        return nullptr;
    GKeyFile *file = g_key_file_new();
    GDesktopAppInfo *info = g_key_file_load_from_data(file, contents->constData(), gsize(contents->size()), G_KEY_FILE_NONE, nullptr)
        ? g_desktop_app_info_new_from_keyfile(file)
        : nullptr;
    g_key_file_free(file);
    return info;
}

// The image of icon file `path`, within `pixels` square: a scalable image
// drawn at that size, a larger one scaled down.
QImage iconFile(const QString &path, int pixels)
{
    const std::optional<QByteArray> contents = OutsideFile::read(path, largestIconFile);
    return contents ? OutsideImage::decode(*contents, pixels) : QImage();
}

// The icon of the application at `url`, at most 128 pixels a side. Reads
// files: runs off the main thread.
QImage applicationIcon(const QString &url, const IconTheme::Folders &folders)
{
    // Large enough for any banner or list icon; views scale it down.
    constexpr int iconPixels = 128;
    GDesktopAppInfo *info = desktopEntry(url);
    if (!info)
        return {};
    QImage image;
    GIcon *entryIcon = g_app_info_get_icon(G_APP_INFO(info));
    if (entryIcon && G_IS_FILE_ICON(entryIcon)) {
        char *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(entryIcon)));
        image = iconFile(fromGChar(path), iconPixels);
        g_free(path);
    } else if (entryIcon && G_IS_THEMED_ICON(entryIcon)) {
        const IconTheme theme = IconTheme::load(folders);
        // Names from the most to the least specific; the first the themes
        // have wins.
        for (const gchar *const *name = g_themed_icon_get_names(G_THEMED_ICON(entryIcon)); name && *name && image.isNull(); ++name) {
            if (const std::optional<QString> path = theme.find(fromGChar(*name), iconPixels))
                image = iconFile(*path, iconPixels);
        }
    }
    g_object_unref(info);
    return image;
}

// Launches with the user's environment, not the one the app set for itself.
GAppLaunchContext *launchContext()
{
    GAppLaunchContext *context = g_app_launch_context_new();
    for (const ChildEnvironment::Override &override : ChildEnvironment::overrides()) {
        if (override.userValue)
            g_app_launch_context_setenv(context, override.name.constData(), override.userValue->constData());
        else
            g_app_launch_context_unsetenv(context, override.name.constData());
    }
    return context;
}

} // namespace

class LinuxWorkspace::SleepWatcher : public QObject {
    Q_OBJECT
public:
    Observers<> observers;

public Q_SLOTS:
    void prepareForSleep(bool sleeping)
    {
        if (!sleeping)
            observers.notify();
    }
};

LinuxWorkspace::LinuxWorkspace(XcbConnection *x11, DesktopEnvironment desktop)
    : m_x11(x11)
    , m_desktop(desktop)
{
}

LinuxWorkspace::~LinuxWorkspace() = default;

std::optional<Workspace::RunningApplication> LinuxWorkspace::runningApplication(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const auto entry = m_processes.entryForProcess(pid);
    if (!entry)
        return std::nullopt;
    return RunningApplication{pid, QString::fromStdString(entry->id), QString::fromStdString(entry->name), entry->isRegular};
}

QList<Workspace::RunningApplication> LinuxWorkspace::runningApplications(const QString &bundleIdentifier) const
{
    QList<RunningApplication> found;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const uid_t user = getuid();
    for (const QString &name : processes) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        // Only the user's own: the same application run by another account
        // is not theirs to bring forward. (A process's folder belongs to
        // its user.)
        struct stat process {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &process) != 0 || process.st_uid != user)
            continue;
        if (auto application = runningApplication(pid); application && application->bundleIdentifier == bundleIdentifier)
            found.append(*application);
    }
    return found;
}

std::optional<Workspace::RunningApplication> LinuxWorkspace::frontmostApplication() const
{
    if (!m_x11)
        return std::nullopt;
    xcb_ewmh_connection_t &ewmh = m_x11->ewmh();
    xcb_window_t window = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, m_x11->screenNumber()), &window, nullptr) || window == XCB_NONE)
        return std::nullopt;
    const auto pid = processOf(window);
    return pid ? runningApplication(*pid) : std::nullopt;
}

std::optional<qint64> LinuxWorkspace::processOf(quint32 window) const
{
    xcb_ewmh_connection_t &ewmh = m_x11->ewmh();
    uint32_t pid = 0;
    if (!xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, window), &pid, nullptr) || pid == 0)
        return std::nullopt;
    return pid;
}

std::optional<qint64> LinuxWorkspace::parentProcessIdentifier(qint64 pid) const
{
    return m_processes.parent(pid);
}

std::optional<QString> LinuxWorkspace::urlForApplication(const QString &bundleIdentifier) const
{
    if (const auto entry = m_processes.entry(bundleIdentifier.toStdString()); entry && !entry->path.empty())
        return QString::fromStdString(entry->path);
    return std::nullopt;
}

QString LinuxWorkspace::displayName(const QString &url) const
{
    GDesktopAppInfo *info = desktopEntry(url);
    if (!info)
        return QFileInfo(url).completeBaseName();
    const QString name = fromGChar(g_app_info_get_display_name(G_APP_INFO(info)));
    g_object_unref(info);
    return name;
}

void LinuxWorkspace::iconForApplication(const QString &url, QObject *context, std::function<void(QImage)> answer)
{
    // The toolkit's choices are read here, on the main thread; nothing of
    // the toolkit's own lookup runs, since it opens what it finds as it is.
    IconTheme::Folders folders{QIcon::themeName(), {}, QIcon::fallbackSearchPaths()};
    for (const QString &path : QIcon::themeSearchPaths()) {
        // Resources of the app itself hold no themes.
        if (!path.startsWith(u':'))
            folders.themePaths.append(path);
    }
    m_icons.run([url, folders] { return applicationIcon(url, folders); },
                [context = QPointer<QObject>(context), answer = std::move(answer)](QImage image) {
                    if (context)
                        answer(std::move(image));
                });
}

bool LinuxWorkspace::activate(const RunningApplication &application)
{
    if (!m_x11)
        return false;
    xcb_ewmh_connection_t &ewmh = m_x11->ewmh();
    xcb_ewmh_get_windows_reply_t clients;
    if (!xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, m_x11->screenNumber()), &clients, nullptr))
        return false;
    std::optional<xcb_window_t> found;
    for (uint32_t i = 0; i < clients.windows_len && !found; ++i) {
        if (processOf(clients.windows[i]) == application.processIdentifier)
            found = clients.windows[i];
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);
    if (!found)
        return false;
    // Sent as a pager would: window managers honour that source without
    // focus-stealing prevention.
    xcb_ewmh_request_change_active_window(&ewmh, m_x11->screenNumber(), *found, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
    xcb_flush(m_x11->connection());
    return true;
}

void LinuxWorkspace::setClipboardText(const QString &text)
{
    // The clipboard belongs to the GUI application; a command-line run has none.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

void LinuxWorkspace::openApplication(const QString &url)
{
    GDesktopAppInfo *info = desktopEntry(url);
    if (!info) {
        qCWarning(lcPlatform, "Quib: no application at %s", qPrintable(url));
        return;
    }
    GError *error = nullptr;
    GAppLaunchContext *context = launchContext();
    if (!g_app_info_launch(G_APP_INFO(info), nullptr, context, &error)) {
        qCWarning(lcPlatform, "Quib: could not open %s: %s", qPrintable(url), error ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_object_unref(context);
    g_object_unref(info);
}

bool LinuxWorkspace::canOpen(const QUrl &url) const
{
    const QByteArray scheme = url.scheme().toLower().toUtf8();
    if (scheme.isEmpty())
        return false;
    GAppInfo *info = g_app_info_get_default_for_uri_scheme(scheme.constData());
    if (!info)
        return false;
    g_object_unref(info);
    return true;
}

void LinuxWorkspace::open(const QUrl &url)
{
    GError *error = nullptr;
    GAppLaunchContext *context = launchContext();
    if (!g_app_info_launch_default_for_uri(url.toString(QUrl::FullyEncoded).toUtf8().constData(), context, &error)) {
        qCWarning(lcPlatform, "Quib: could not open %s: %s", qPrintable(url.toDisplayString()), error ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_object_unref(context);
}

bool LinuxWorkspace::openSettingsPanel(SettingsPanel panel)
{
    const auto command = m_desktop.settingsPanelCommand(panel);
    if (!command)
        return false;
    const QString program = QStandardPaths::findExecutable(command->constFirst());
    // Started detached: the settings program outlives nothing of ours and is
    // never waited for.
    QProcess settings;
    settings.setProgram(program);
    settings.setArguments(command->mid(1));
    settings.setProcessEnvironment(ChildEnvironment::forPrograms());
    if (program.isEmpty() || !settings.startDetached()) {
        qCWarning(lcPlatform, "Quib: could not start %s", qPrintable(command->join(QLatin1Char(' '))));
        return false;
    }
    return true;
}

DesktopGuide LinuxWorkspace::desktopGuide() const
{
    return m_desktop.guide();
}

Subscription LinuxWorkspace::observeWake(std::function<void()> handler)
{
    if (!m_sleepWatcher) {
        m_sleepWatcher = std::make_unique<SleepWatcher>();
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()
            || !bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                            QStringLiteral("PrepareForSleep"), m_sleepWatcher.get(), SLOT(prepareForSleep(bool))))
            qCWarning(lcPlatform, "Quib: no logind on the system bus; wake-ups from sleep go unnoticed");
    }
    return m_sleepWatcher->observers.add(std::move(handler));
}

#include "LinuxWorkspace.moc"
