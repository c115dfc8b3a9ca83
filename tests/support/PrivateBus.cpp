#include "PrivateBus.h"

#include "Wait.h"
#include "WriteFile.h"

#include <QDeadlineTimer>

PrivateBus::PrivateBus(Role role, Users users)
    : m_role(role)
{
    m_previousAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QString configuration = QStringLiteral("--session");
    if (users == Users::all) {
        // The session bus's own rules, and one more.
        const QString path = m_folder.filePath(QStringLiteral("bus.conf"));
        if (!writeFile(path,
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <include>/usr/share/dbus-1/session.conf</include>\n"
                       "  <policy context=\"default\"><allow user=\"*\"/></policy>\n"
                       "</busconfig>\n",
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        configuration = QStringLiteral("--config-file=") + path;
    }
    m_daemon.start(QStringLiteral("dbus-daemon"), {configuration, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!m_address.isEmpty() && m_role == Role::session)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    if (m_role == Role::session && m_previousAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else if (m_role == Role::session)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    endProcess(m_daemon, 3000);
}
