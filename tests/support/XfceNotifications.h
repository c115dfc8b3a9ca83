#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Xfce's notification settings on a test's private session bus: the real
// xfconf service (xfconfd, started by the bus, keeping its files in a folder
// of this object's own) changed through `xfconf-query` as Xfce's settings
// programs change it, and, when asked, the real xfce4-notifyd on an X
// display. Ends both when destroyed.
class XfceNotifications {
public:
    // Why these tests cannot run here: the packages that are missing; empty
    // where xfconf and xfce4-notifyd are installed.
    static QString missingPackages();

    // `bus`: a connection to the private session bus, before anything there
    // has started xfconfd.
    explicit XfceNotifications(QDBusConnection bus);
    ~XfceNotifications();
    XfceNotifications(const XfceNotifications &) = delete;
    XfceNotifications &operator=(const XfceNotifications &) = delete;

    // Sets a property of xfce4-notifyd's channel to a value of xfconf's
    // `type` ("bool", "uint"), making it where it does not exist, as its
    // settings dialog does; whether xfconf-query succeeded.
    [[nodiscard]] bool set(const QString &property, const QString &type, const QString &value);
    // Sets a property of that channel to a list of strings.
    [[nodiscard]] bool setStrings(const QString &property, const QStringList &values);
    // Removes a property of that channel: its default again.
    [[nodiscard]] bool reset(const QString &property);

    // Starts xfce4-notifyd on `display`; whether it owns the notification
    // server's name in time.
    [[nodiscard]] bool startServer(const QString &display);
    // xfce4-notifyd's popups mapped on `display` now, by window.
    static QStringList popupsOn(const QString &display);

private:
    bool query(const QStringList &arguments);

    QDBusConnection m_bus;
    QTemporaryDir m_configuration;
    QProcess m_server;
};
