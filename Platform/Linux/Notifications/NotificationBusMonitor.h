#pragma once

#include "Platform/Linux/Notifications/NotificationJournal.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// A connection of its own to the session bus that becomes a bus monitor of
// the org.freedesktop.Notifications.Notify calls and of the notification
// server's answers, which give each call's notification id. The bus is read
// on a thread of its own, so the main thread never waits for it; what it
// reads is handed to the main thread.
class NotificationBusMonitor {
public:
    // A call on the bus: its sender and serial, which its answer names.
    using CallKey = QByteArray;

    // `called`: a Notify call, with the sender's process when the bus could
    // tell. `answered`: the server gave the call `key` the notification id
    // `id`. Both on the main thread, in the bus's order.
    NotificationBusMonitor(const QString &busAddress, std::function<void(const NotificationJournal::Call &call, const CallKey &key)> called,
                           std::function<void(const CallKey &key, quint32 id)> answered);
    // Stops and joins the bus thread; what it handed over and was not
    // delivered yet is dropped.
    // FIXME: so a notification sent just before the app quits, read from
    // the bus but still queued for the main thread, is never journaled.
    // Delivering what waits in m_context's queue here, before the journal's
    // writer ends, would keep it.
    ~NotificationBusMonitor();
    NotificationBusMonitor(const NotificationBusMonitor &) = delete;
    NotificationBusMonitor &operator=(const NotificationBusMonitor &) = delete;

    // The bus accepted the monitor and it is watching.
    bool isWatching() const { return m_watching; }

private:
    void watchBus();

    const QByteArray m_busAddress;
    std::function<void(const NotificationJournal::Call &, const CallKey &)> m_called;
    std::function<void(const CallKey &, quint32)> m_answered;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_watching{false};
    // Wakes the bus thread, which otherwise sleeps until the bus has traffic.
    const int m_stopSignal;
    // Lives on the main thread: the bus thread hands it what it read.
    QObject m_context;
    std::thread m_busThread;
};
