#pragma once

#include "Platform/DistributedNotifications.h"
#include "Support/Observers.h"

#include <QDBusConnection>
#include <QObject>

#include <map>
#include <memory>
#include <variant>

class QDBusMessage;

// Distributed notifications as D-Bus signals on the session bus. A
// notification "com.brenvask.Quib.notify" is the signal `notify` of interface
// "com.brenvask.Quib" on object /com/brenvask/Quib, with two arguments: the
// object (s) and the user information (a{ss}); see
// Resources/dbus/com.brenvask.Quib.xml. The app's claim is ownership of the
// bus name equal to its identifier.
//
// The app that holds the name also answers the methods `reopen`, which a
// later launch calls, and `toggleMicrophone`, on the same object and
// interface.
//
// Observed notifications arrive on a connection of their own, read and
// decoded on a thread of their own: any local process may flood them, and
// the main thread then only takes a bounded batch at a time
// (NotificationInbox), so the calls it answers and the signal that ends the
// app never wait behind the flood.
class DBusNotifications final : public QObject, public DistributedNotifications {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brenvask.Quib")
public:
    static const QString objectPath;
    // The bus the notifications are observed on: the same as `connection`'s,
    // named by its type or its address.
    using ListeningBus = std::variant<QDBusConnection::BusType, QString>;

    // Posts, calls and the claim go through `connection`; observing opens a
    // connection of its own to `listeningBus` at the first observation.
    DBusNotifications(const QDBusConnection &connection, ListeningBus listeningBus);
    ~DBusNotifications() override;

    void post(const QString &name, const QString &object, const UserInfo &userInfo) override;
    void flush() override;
    [[nodiscard]] Subscription observe(const QString &name, Handler handler) override;
    [[nodiscard]] bool claimApplication(const QString &identifier) override;
    std::optional<qint64> applicationProcessId(const QString &identifier) const override;
    [[nodiscard]] bool reopenApplication(const QString &identifier) override;
    [[nodiscard]] Subscription observeReopen(std::function<void()> handler) override;
    [[nodiscard]] Subscription observeMicrophoneToggle(std::function<void()> handler) override;

public Q_SLOTS:
    // The D-Bus method `reopen`, called by a later launch.
    Q_SCRIPTABLE void reopen();
    // The D-Bus method `toggleMicrophone`, which a desktop's shortcut calls.
    Q_SCRIPTABLE void toggleMicrophone();

    // Reads a signal's arguments; exposed for tests of malformed senders.
    static Notification decode(const QDBusMessage &message);

private:
    class Listener;

    // Main thread: hands what the listener has read to the observers.
    void deliverWaiting();

    QDBusConnection m_connection;
    ListeningBus m_listeningBus;
    // By notification name.
    std::map<QString, Observers<const Notification &>> m_observers;
    Observers<> m_reopenObservers;
    Observers<> m_microphoneToggleObservers;
    bool m_reopenPending = false;
    // Declared last, destroyed first: stops the listening thread before the
    // observers go. None until the first observation.
    std::unique_ptr<Listener> m_listener;
};

// The notifications of the session bus. Without one (no address, or nothing
// listening there) they are inert: posts go nowhere, no app is found, and
// nothing is said about it; whether a missing bus deserves a warning is the
// caller's business.
std::unique_ptr<DistributedNotifications> makeSessionNotifications();
