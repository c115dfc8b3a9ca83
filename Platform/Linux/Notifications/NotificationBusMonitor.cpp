#include "Platform/Linux/Notifications/NotificationBusMonitor.h"

#include "Platform/Linux/Notifications/NotificationText.h"
#include "Support/Log.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const char *const notificationsInterface = "org.freedesktop.Notifications";
constexpr int busCallTimeoutMilliseconds = 1000;

// A private connection to the bus, closed and released with its owner.
struct Connection {
    DBusConnection *connection = nullptr;

    explicit Connection(const QByteArray &address)
    {
        DBusError error;
        dbus_error_init(&error);
        connection = dbus_connection_open_private(address.constData(), &error);
        if (connection && !dbus_bus_register(connection, &error)) {
            close();
        }
        if (dbus_error_is_set(&error)) {
            qCWarning(lcDBus, "Quib: the notification journal cannot reach the session bus (%s)", error.message);
            dbus_error_free(&error);
        }
    }
    ~Connection() { close(); }
    void close()
    {
        if (!connection)
            return;
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
};

// Sends `call` and waits for its reply; null on an error (logged when
// `purpose` is given).
DBusMessage *callAndWait(DBusConnection *connection, DBusMessage *call, const char *purpose = nullptr)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, busCallTimeoutMilliseconds, &error);
    dbus_message_unref(call);
    if (dbus_error_is_set(&error)) {
        if (purpose)
            qCWarning(lcDBus, "Quib: %s (%s)", purpose, error.message);
        dbus_error_free(&error);
    }
    return reply;
}

bool becomeMonitor(DBusConnection *connection)
{
    DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    DBusMessageIter arguments;
    DBusMessageIter rules;
    dbus_message_iter_init_append(call, &arguments);
    // The calls, and the server's answers, which give each notification its id.
    const char *const watched[] = {"type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
                                   "type='method_return',sender='org.freedesktop.Notifications'"};
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &rules);
    for (const char *rule : watched)
        dbus_message_iter_append_basic(&rules, DBUS_TYPE_STRING, &rule);
    dbus_message_iter_close_container(&arguments, &rules);
    const dbus_uint32_t flags = 0;
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &flags);
    DBusMessage *reply = callAndWait(connection, call, "the session bus refuses the notification journal");
    if (!reply)
        return false;
    dbus_message_unref(reply);
    return true;
}

qint64 processOf(DBusConnection *connection, const char *sender)
{
    if (!connection || !sender)
        return 0;
    DBusMessage *call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    dbus_message_append_args(call, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID);
    // The sender may be gone already: then its process is unknown.
    DBusMessage *reply = callAndWait(connection, call);
    if (!reply)
        return 0;
    dbus_uint32_t pid = 0;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID))
        pid = 0;
    dbus_message_unref(reply);
    return pid;
}

// At most the journal's bound of a string argument, cut at a character
// boundary: only what is kept is read, however long the text is.
QString readString(DBusMessageIter *iterator)
{
    if (dbus_message_iter_get_arg_type(iterator) != DBUS_TYPE_STRING)
        return {};
    const char *value = nullptr;
    dbus_message_iter_get_basic(iterator, &value);
    constexpr size_t bound = NotificationJournal::maximumTextBytes;
    size_t length = ::strnlen(value, bound + 1);
    if (length > bound) {
        // value[length] is the first byte left out: never keep part of its
        // character.
        length = bound;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xc0) == 0x80)
            --length;
    }
    return QString::fromUtf8(value, qsizetype(length));
}

// The "desktop-entry" string of a Notify call's hints (a{sv}).
QString desktopEntryHint(DBusMessageIter *hints)
{
    if (dbus_message_iter_get_arg_type(hints) != DBUS_TYPE_ARRAY)
        return {};
    DBusMessageIter entries;
    dbus_message_iter_recurse(hints, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        if (readString(&entry) != u"desktop-entry" || !dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        DBusMessageIter value;
        dbus_message_iter_recurse(&entry, &value);
        return readString(&value);
    }
    return {};
}

// Reads the arguments of a Notify call (susssasa{sv}i); none when they
// have another shape.
std::optional<NotificationJournal::Call> readCall(DBusMessage *message)
{
    if (!dbus_message_has_signature(message, "susssasa{sv}i"))
        return std::nullopt;
    NotificationJournal::Call call;
    DBusMessageIter arguments;
    dbus_message_iter_init(message, &arguments);
    call.appName = readString(&arguments);
    dbus_message_iter_next(&arguments);
    dbus_uint32_t replacesId = 0;
    dbus_message_iter_get_basic(&arguments, &replacesId);
    call.replacesId = replacesId;
    dbus_message_iter_next(&arguments); // app_icon
    dbus_message_iter_next(&arguments);
    call.summary = NotificationText::kept(readString(&arguments));
    dbus_message_iter_next(&arguments);
    call.body = NotificationText::kept(NotificationText::plainText(readString(&arguments)));
    dbus_message_iter_next(&arguments); // actions
    dbus_message_iter_next(&arguments);
    call.desktopEntry = desktopEntryHint(&arguments);
    return call;
}

NotificationBusMonitor::CallKey callKey(const char *connection, dbus_uint32_t serial)
{
    return QByteArray(connection ? connection : "") + ' ' + QByteArray::number(serial);
}

} // namespace

NotificationBusMonitor::NotificationBusMonitor(const QString &busAddress, std::function<void(const NotificationJournal::Call &, const CallKey &)> called,
                                               std::function<void(const CallKey &, quint32)> answered)
    : m_busAddress(busAddress.toUtf8())
    , m_called(std::move(called))
    , m_answered(std::move(answered))
    , m_stopSignal(::eventfd(0, EFD_CLOEXEC))
{
    m_busThread = std::thread([this] { watchBus(); });
}

NotificationBusMonitor::~NotificationBusMonitor()
{
    m_stopping = true;
    const uint64_t one = 1;
    if (::write(m_stopSignal, &one, sizeof one) < 0)
        qCWarning(lcDBus, "Quib: could not wake the notification journal's bus thread");
    m_busThread.join();
    ::close(m_stopSignal);
}

void NotificationBusMonitor::watchBus()
{
    Connection monitor(m_busAddress);
    // Monitors may not send; a second connection asks the bus who sent.
    Connection queries(m_busAddress);
    if (!monitor.connection || !becomeMonitor(monitor.connection))
        return;
    m_watching = true;
    qCInfo(lcDBus, "Quib: the notification journal follows the session bus");
    int busSocket = -1;
    if (m_stopSignal < 0 || !dbus_connection_get_unix_fd(monitor.connection, &busSocket))
        return;
    while (!m_stopping) {
        pollfd waits[] = {{busSocket, POLLIN, 0}, {m_stopSignal, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            break;
        if (m_stopping || !dbus_connection_read_write(monitor.connection, 0))
            break;
        while (DBusMessage *message = dbus_connection_pop_message(monitor.connection)) {
            // Both go through the main thread, in the bus's order.
            if (dbus_message_is_method_call(message, notificationsInterface, "Notify")) {
                if (auto call = readCall(message)) {
                    call->processIdentifier = processOf(queries.connection, dbus_message_get_sender(message));
                    const CallKey key = callKey(dbus_message_get_sender(message), dbus_message_get_serial(message));
                    QMetaObject::invokeMethod(&m_context, [this, call = *call, key] { m_called(call, key); }, Qt::QueuedConnection);
                }
            } else if (dbus_uint32_t id = 0; dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                       && dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
                const CallKey key = callKey(dbus_message_get_destination(message), dbus_message_get_reply_serial(message));
                QMetaObject::invokeMethod(&m_context, [this, key, id] { m_answered(key, id); }, Qt::QueuedConnection);
            }
            dbus_message_unref(message);
        }
    }
    m_watching = false;
    if (!m_stopping)
        qCWarning(lcDBus, "Quib: the notification journal lost the session bus; other applications' notifications stop");
}
