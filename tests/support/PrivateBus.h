#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private D-Bus bus for one test: a dbus-daemon of its own. The session
// bus's address goes into DBUS_SESSION_BUS_ADDRESS for this process and the
// processes it starts; a stand-in for the system bus leaves the environment
// alone (a test hands its address to whoever needs it). Stopped when
// destroyed.
class PrivateBus {
public:
    enum class Role { session, system };
    // Who may connect: the test's user alone, as a session bus admits its
    // user, or every user too (a compositor the test runs as another user
    // shares the test's session bus).
    enum class Users { owner, all };

    explicit PrivateBus(Role role = Role::session, Users users = Users::owner);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A connection of this process to the private bus, under a name of its
    // own (the shared session connection would outlive this bus).
    QDBusConnection connect(const QString &name);

private:
    // Holds the configuration that admits every user.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    Role m_role;
    QByteArray m_previousAddress;
    QStringList m_connectionNames;
};
