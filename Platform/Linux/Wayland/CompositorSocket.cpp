#include "Platform/Linux/Wayland/CompositorSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<QString> CompositorSocket::path(const QByteArray &waylandDisplay, const QByteArray &runtimeFolder)
{
    const QString name = waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(waylandDisplay);
    if (name.startsWith(u'/'))
        return name;
    if (runtimeFolder.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(runtimeFolder) + u'/' + name;
}

std::optional<QString> CompositorSocket::ofSession()
{
    return path(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_RUNTIME_DIR"));
}

bool CompositorSocket::listens(const QString &path)
{
    const QByteArray encoded = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    // A listener whose queue of connections is full is there all the same.
    const bool listening = connected || errno == EAGAIN;
    ::close(socket);
    return listening;
}
