#include "Platform/Linux/Sound/PulseSocketWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<QString> PulseSocketWatch::socketPath(const QProcessEnvironment &environment)
{
    const QString servers = environment.value(QStringLiteral("PULSE_SERVER")).trimmed();
    if (!servers.isEmpty()) {
        // The first address is tried first; a "{machine}" prefix limits it
        // to one machine, which the socket's presence says nothing against.
        static const QRegularExpression local(QStringLiteral("^(?:\\{[^}]*\\})?(?:unix:)?(/\\S*)"));
        const QRegularExpressionMatch match = local.match(servers);
        if (!match.hasMatch())
            return std::nullopt;
        return QDir::cleanPath(match.captured(1));
    }
    const QString runtime = environment.value(QStringLiteral("PULSE_RUNTIME_PATH"));
    if (!runtime.isEmpty())
        return QDir::cleanPath(runtime + QStringLiteral("/native"));
    const QString session = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (session.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(session + QStringLiteral("/pulse/native"));
}

PulseSocketWatch::PulseSocketWatch(std::function<void()> appeared)
    : m_appeared(std::move(appeared))
    , m_folders([this](FolderWatch::Event) { changed(); })
{
}

bool PulseSocketWatch::watch(const QString &path)
{
    const QString socket = QDir::cleanPath(path);
    if (socket == m_socket && m_folders.isWatching())
        return true;
    m_socket = socket;
    m_folder.clear();
    return watchNearestFolder();
}

void PulseSocketWatch::stop()
{
    m_socket.clear();
    m_folder.clear();
    m_folders.unwatch();
}

bool PulseSocketWatch::waitsForSocket() const
{
    return isWatching() && !QFileInfo::exists(m_socket);
}

bool PulseSocketWatch::watchNearestFolder()
{
    QString folder = QFileInfo(m_socket).path();
    while (!QFileInfo(folder).isDir() && folder != QFileInfo(folder).path())
        folder = QFileInfo(folder).path();
    if (folder == m_folder && m_folders.isWatching())
        return true;
    m_folder = folder;
    return m_folders.watch(folder);
}

void PulseSocketWatch::changed()
{
    if (m_socket.isEmpty())
        return;
    // The server makes the socket's folder before the socket: from then on
    // the watch is on that folder. A watched folder that went is replaced
    // by the nearest one above.
    if (!watchNearestFolder())
        return;
    if (QFileInfo::exists(m_socket))
        m_appeared();
}
