#include "XfceNotifications.h"

#include "Wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

namespace {

// The bus's own record of how it starts xfce4-notifyd names its program,
// wherever the release keeps it.
const QString serverEntry = QStringLiteral("/usr/share/dbus-1/services/org.xfce.xfce4-notifyd.Notifications.service");
const QString settingsEntry = QStringLiteral("/usr/share/dbus-1/services/org.xfce.Xfconf.service");
const QString settingsService = QStringLiteral("org.xfce.Xfconf");
const QString channel = QStringLiteral("xfce4-notifyd");

QString serverProgram()
{
    QFile entry(serverEntry);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch exec = QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
                                             .match(QString::fromUtf8(entry.readAll()));
    return exec.hasMatch() ? exec.captured(1) : QString();
}

} // namespace

QString XfceNotifications::missingPackages()
{
    QStringList missing;
    if (!QFile::exists(settingsEntry) || QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty())
        missing.append(QStringLiteral("xfconf"));
    if (serverProgram().isEmpty())
        missing.append(QStringLiteral("xfce4-notifyd"));
    return missing.join(QStringLiteral(", "));
}

XfceNotifications::XfceNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    // xfconfd keeps its settings under the configuration folder of the
    // environment the bus starts it in: this object's folder, never the
    // user's.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("XDG_CONFIG_HOME"), m_configuration.path()}});
    m_bus.call(update);
}

XfceNotifications::~XfceNotifications()
{
    if (m_server.state() != QProcess::NotRunning)
        endProcess(m_server, 5000);
    // xfconfd writes its files as it ends, which it would do only with the
    // bus, after their folder is gone: it ends here, before.
    QDBusConnectionInterface *bus = m_bus.interface();
    const QDBusReply<uint> settings = bus->servicePid(settingsService);
    if (settings.isValid() && ::kill(pid_t(settings.value()), SIGTERM) == 0)
        waitUntil([&] { return !bus->isServiceRegistered(settingsService).value(); }, 5000);
}

bool XfceNotifications::query(const QStringList &arguments)
{
    QProcess xfconfQuery;
    xfconfQuery.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xfconfQuery.start(QStringLiteral("xfconf-query"), QStringList{QStringLiteral("-c"), channel} + arguments);
    return waitForEnd(xfconfQuery, 15000) && xfconfQuery.exitCode() == 0;
}

bool XfceNotifications::set(const QString &property, const QString &type, const QString &value)
{
    return query({QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-t"), type, QStringLiteral("-s"), value});
}

bool XfceNotifications::reset(const QString &property)
{
    return query({QStringLiteral("-p"), property, QStringLiteral("-r")});
}

bool XfceNotifications::setStrings(const QString &property, const QStringList &values)
{
    QStringList arguments{QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-a")};
    for (const QString &value : values)
        arguments += {QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), value};
    return query(arguments);
}

bool XfceNotifications::startServer(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configuration.path());
    // Its log and icon cache: another test's server would share the user's.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_configuration.filePath(QStringLiteral("cache")));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(serverProgram(), QStringList());
    return waitUntil([&] { return m_bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); });
}

QStringList XfceNotifications::popupsOn(const QString &display)
{
    // xfce4-notifyd keeps an unmapped window of its own at all times; each
    // popup is a mapped window of its class.
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("xfce4-notifyd")});
    if (!waitForEnd(search, 10000))
        return {};
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
