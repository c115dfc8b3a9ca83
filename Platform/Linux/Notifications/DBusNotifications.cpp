#include "Platform/Linux/Notifications/DBusNotifications.h"

#include "Platform/Linux/Notifications/DBusSessionBus.h"
#include "Platform/Linux/Notifications/NotificationInbox.h"

#include "Support/Log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QThread>

#include <atomic>
#include <utility>

const QString DBusNotifications::objectPath = QString::fromLatin1(DBusSessionBus::objectPath);

namespace {

struct SignalName {
    QString interface;
    QString member;
};

std::optional<SignalName> split(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return std::nullopt;
    return SignalName{name.left(dot), name.mid(dot + 1)};
}

// The length of `text` in UTF-8.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const QChar c : text)
        size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return size;
}

// Accepts a{ss}, and a{sv} whose values are all strings; anything else is
// not a dictionary of strings. Reading stops at the first string that takes
// the notification past its size bound, `budget` being what is left of it.
std::optional<DistributedNotifications::UserInfo> readUserInfo(const QVariant &argument, qsizetype budget)
{
    if (!argument.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument dbus = argument.value<QDBusArgument>();
    if (dbus.currentType() != QDBusArgument::MapType)
        return std::nullopt;
    const QString signature = dbus.currentSignature();
    if (signature != u"a{ss}" && signature != u"a{sv}")
        return std::nullopt;
    DistributedNotifications::UserInfo info;
    const bool variants = signature == u"a{sv}";
    bool allStrings = true;
    dbus.beginMap();
    while (!dbus.atEnd() && budget >= 0) {
        QString key;
        dbus.beginMapEntry();
        dbus >> key;
        QString value;
        if (variants) {
            QDBusVariant variant;
            dbus >> variant;
            const QVariant inner = variant.variant();
            allStrings = allStrings && inner.typeId() == QMetaType::QString;
            value = inner.toString();
        } else {
            dbus >> value;
        }
        budget -= utf8Size(key) + utf8Size(value);
        info.insert(key, value);
        dbus.endMapEntry();
    }
    // Also when left early: the map's reader is freed here.
    dbus.endMap();
    if (!allStrings || budget < 0)
        return std::nullopt;
    return info;
}

// Without a session bus nothing can reach the app and nothing can be posted.
class InertNotifications final : public DistributedNotifications {
public:
    void post(const QString &, const QString &, const UserInfo &) override {}
    void flush() override {}
    [[nodiscard]] Subscription observe(const QString &, Handler) override { return {}; }
    bool claimApplication(const QString &) override { return true; }
    std::optional<qint64> applicationProcessId(const QString &) const override { return std::nullopt; }
    bool reopenApplication(const QString &) override { return false; }
    [[nodiscard]] Subscription observeReopen(std::function<void()>) override { return {}; }
    [[nodiscard]] Subscription observeMicrophoneToggle(std::function<void()>) override { return {}; }
};

// Lives on the listening thread: each signal is decoded there.
class SignalReceiver final : public QObject {
    Q_OBJECT
public:
    explicit SignalReceiver(std::function<void(DistributedNotifications::Notification)> receive)
        : m_receive(std::move(receive))
    {
    }

public Q_SLOTS:
    void receive(const QDBusMessage &message) { m_receive(DBusNotifications::decode(message)); }

private:
    std::function<void(DistributedNotifications::Notification)> m_receive;
};

QDBusConnection connectionTo(const DBusNotifications::ListeningBus &bus, const QString &name)
{
    if (const auto *type = std::get_if<QDBusConnection::BusType>(&bus))
        return QDBusConnection::connectToBus(*type, name);
    return QDBusConnection::connectToBus(std::get<QString>(bus), name);
}

} // namespace

// The connection that observed signals arrive on, its thread, and what it
// has read that the main thread has not taken yet.
class DBusNotifications::Listener {
public:
    Listener(DBusNotifications &owner, const ListeningBus &bus)
        : m_name(QStringLiteral("com.brenvask.Quib.listener-%1").arg(nextNumber++))
        , m_connection(connectionTo(bus, m_name))
        , m_inbox([owner = &owner] { QMetaObject::invokeMethod(owner, [owner] { owner->deliverWaiting(); }, Qt::QueuedConnection); })
        , m_receiver([this](Notification notification) { m_inbox.add(std::move(notification)); })
    {
        m_thread.setObjectName(QStringLiteral("quib-notifications"));
        m_receiver.moveToThread(&m_thread);
        m_thread.start();
    }

    // Stops the deliveries first, then the thread, so that nothing reaches
    // the receiver or the owner afterwards.
    ~Listener()
    {
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }

    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    QDBusConnection &connection() { return m_connection; }
    QObject *receiver() { return &m_receiver; }
    NotificationInbox &inbox() { return m_inbox; }

private:
    static inline std::atomic<int> nextNumber = 0;

    const QString m_name;
    QDBusConnection m_connection;
    // Wakes the owner with one queued call per batch.
    NotificationInbox m_inbox;
    SignalReceiver m_receiver;
    // Declared last: stopped by the destructor before the rest goes.
    QThread m_thread;
};

std::unique_ptr<DistributedNotifications> makeSessionNotifications()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        return std::make_unique<DBusNotifications>(bus, QDBusConnection::SessionBus);
    return std::make_unique<InertNotifications>();
}

DBusNotifications::DBusNotifications(const QDBusConnection &connection, ListeningBus listeningBus)
    : m_connection(connection)
    , m_listeningBus(std::move(listeningBus))
{
    qDBusRegisterMetaType<UserInfo>();
}

DBusNotifications::~DBusNotifications() = default;

void DBusNotifications::post(const QString &name, const QString &object, const UserInfo &userInfo)
{
    const auto signal = split(name);
    if (!signal) {
        qCWarning(lcDBus, "Quib: not a notification name: %s", qPrintable(name));
        return;
    }
    QDBusMessage message = QDBusMessage::createSignal(objectPath, signal->interface, signal->member);
    message << object << QVariant::fromValue(userInfo);
    if (!m_connection.send(message))
        qCWarning(lcDBus, "Quib: could not post %s: %s", qPrintable(name), qPrintable(m_connection.lastError().message()));
}

void DBusNotifications::flush()
{
    // Messages on one connection leave in order: once the bus has answered a
    // call, every signal sent before it has been written.
    if (!m_connection.isConnected())
        return;
    QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    m_connection.call(ping, QDBus::Block, 5000);
}

Subscription DBusNotifications::observe(const QString &name, Handler handler)
{
    const auto signal = split(name);
    if (!signal)
        return {};
    // The bus connection stays when the last observer of a name ends: what
    // arrives then finds no handler.
    const auto [observers, firstForName] = m_observers.try_emplace(name);
    if (firstForName) {
        if (!m_listener)
            m_listener = std::make_unique<Listener>(*this, m_listeningBus);
        QDBusConnection &listening = m_listener->connection();
        if (!listening.connect(QString(), objectPath, signal->interface, signal->member, m_listener->receiver(), SLOT(receive(QDBusMessage))))
            qCWarning(lcDBus, "Quib: could not observe %s: %s", qPrintable(name), qPrintable(listening.lastError().message()));
    }
    return observers->second.add(std::move(handler));
}

DistributedNotifications::Notification DBusNotifications::decode(const QDBusMessage &message)
{
    Notification notification;
    notification.name = message.interface() + u'.' + message.member();
    const QVariantList arguments = message.arguments();
    if (!arguments.isEmpty() && arguments.at(0).typeId() == QMetaType::QString)
        notification.object = arguments.at(0).toString();
    const qsizetype budget = maximumSize - utf8Size(notification.object);
    if (arguments.size() >= 2)
        notification.userInfo = readUserInfo(arguments.at(1), budget);
    else if (budget >= 0)
        notification.userInfo = UserInfo();
    if (arguments.size() > 2 || (!arguments.isEmpty() && arguments.at(0).typeId() != QMetaType::QString))
        notification.userInfo = std::nullopt;
    return notification;
}

void DBusNotifications::deliverWaiting()
{
    for (const Notification &notification : m_listener->inbox().take()) {
        if (const auto observers = m_observers.find(notification.name); observers != m_observers.end())
            observers->second.notify(notification);
    }
}

bool DBusNotifications::claimApplication(const QString &identifier)
{
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!bus)
        return false;
    // The object answers before the name is ours, so a later launch that
    // finds the name never finds it without its method.
    if (!m_connection.objectRegisteredAt(objectPath) && !m_connection.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        qCWarning(lcDBus, "Quib: could not offer reopen on the session bus: %s", qPrintable(m_connection.lastError().message()));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus->registerService(identifier, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

std::optional<qint64> DBusNotifications::applicationProcessId(const QString &identifier) const
{
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!bus)
        return std::nullopt;
    const QDBusReply<uint> reply = bus->servicePid(identifier);
    if (!reply.isValid())
        return std::nullopt;
    return static_cast<qint64>(reply.value());
}

bool DBusNotifications::reopenApplication(const QString &identifier)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(identifier, objectPath, QStringLiteral("com.brenvask.Quib"), QStringLiteral("reopen"));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcDBus, "Quib: the running Quib did not answer the reopen request: %s", qPrintable(reply.errorMessage()));
    return false;
}

Subscription DBusNotifications::observeReopen(std::function<void()> handler)
{
    Subscription subscription = m_reopenObservers.add(std::move(handler));
    if (std::exchange(m_reopenPending, false))
        m_reopenObservers.notify();
    return subscription;
}

Subscription DBusNotifications::observeMicrophoneToggle(std::function<void()> handler)
{
    return m_microphoneToggleObservers.add(std::move(handler));
}

void DBusNotifications::toggleMicrophone()
{
    m_microphoneToggleObservers.notify();
}

void DBusNotifications::reopen()
{
    if (m_reopenObservers.isEmpty())
        m_reopenPending = true;
    else
        m_reopenObservers.notify();
}

#include "DBusNotifications.moc"
