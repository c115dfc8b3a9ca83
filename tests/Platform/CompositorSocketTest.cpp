#include "Platform/Linux/Wayland/CompositorSocket.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(CompositorSocketTest, TheSocketIsWhereLibwaylandLooksForIt)
{
    struct Case {
        const char *name;
        QByteArray waylandDisplay;
        QByteArray runtimeFolder;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"a name in the runtime folder", "wayland-1", "/run/user/1000", QStringLiteral("/run/user/1000/wayland-1")},
        {"unset: the default name", "", "/run/user/1000", QStringLiteral("/run/user/1000/wayland-0")},
        {"an absolute path, whatever the runtime folder", "/tmp/session/wl", "/run/user/1000", QStringLiteral("/tmp/session/wl")},
        {"an absolute path without a runtime folder", "/tmp/session/wl", "", QStringLiteral("/tmp/session/wl")},
        {"a name without a runtime folder: none", "wayland-1", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompositorSocket::path(c.waylandDisplay, c.runtimeFolder), c.path) << c.name;
}

// A UNIX stream socket bound at `path`, listening with `backlog` when asked.
class BoundSocket {
public:
    enum class Listening { yes, no };

    BoundSocket(const QString &path, Listening listening, int backlog = SOMAXCONN)
        : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0) << std::strerror(errno);
        if (listening == Listening::yes) {
            EXPECT_EQ(::listen(m_socket, backlog), 0) << std::strerror(errno);
        }
    }
    ~BoundSocket() { ::close(m_socket); }
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;

private:
    const int m_socket;
};

// Connections that nobody accepts, made until the listener's queue is full.
class WaitingClients {
public:
    explicit WaitingClients(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
        // The queue holds a few at most; the bound keeps a fault from looping.
        for (int tries = 0; tries < 64; ++tries) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_clients.push_back(client);
            if (::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
                full = errno == EAGAIN;
                return;
            }
        }
    }
    ~WaitingClients()
    {
        for (const int client : m_clients)
            ::close(client);
    }
    WaitingClients(const WaitingClients &) = delete;
    WaitingClients &operator=(const WaitingClients &) = delete;

    bool full = false;

private:
    std::vector<int> m_clients;
};

// KWin's wrapper holds the listening socket while KWin starts again; once
// the session ends the socket is gone, or left behind with no one on it.
TEST(CompositorSocketTest, ACompositorListensOnlyWhereASocketTakesConnections)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("wayland-1"));

    EXPECT_FALSE(CompositorSocket::listens(path)) << "no socket";
    {
        const BoundSocket socket(path, BoundSocket::Listening::yes);
        EXPECT_TRUE(CompositorSocket::listens(path)) << "listening";
        EXPECT_TRUE(CompositorSocket::listens(path)) << "asked again: the connection made to ask is gone";
    }
    EXPECT_FALSE(CompositorSocket::listens(path)) << "its listener gone, the socket's file left behind";
    ASSERT_TRUE(QFile::remove(path));
    {
        const BoundSocket socket(path, BoundSocket::Listening::no);
        EXPECT_FALSE(CompositorSocket::listens(path)) << "bound, not listening";
    }
    ASSERT_TRUE(QFile::remove(path));
    {
        const BoundSocket socket(path, BoundSocket::Listening::yes, 0);
        const WaitingClients clients(path);
        ASSERT_TRUE(clients.full);
        EXPECT_TRUE(CompositorSocket::listens(path)) << "listening, its queue full";
    }
    ASSERT_TRUE(QFile::remove(path));

    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(CompositorSocket::listens(path)) << "a plain file";
    EXPECT_FALSE(CompositorSocket::listens(folder.filePath(QString(200, u'x')))) << "a path longer than a socket's address holds";
}

} // namespace
