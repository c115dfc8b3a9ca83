#pragma once

#include "Platform/DistributedNotifications.h"

#include <QMutex>

#include <deque>
#include <functional>

// Notifications read on one thread and taken on another. The reading side
// adds each as it arrives; the taking side is woken once for all that arrive
// until it takes them. Bounded, because any local process may flood them:
// past `maximumWaiting` of one name, the oldest of that name is dropped.
class NotificationInbox {
public:
    using Notification = DistributedNotifications::Notification;

    // The newest requests are the ones a person is waiting for (the banner
    // queue, too, keeps only the one shown and three waiting), and a name
    // flooded by one sender leaves other names' notifications alone.
    static constexpr qsizetype maximumWaiting = 32;

    // `wake` runs on the adding thread, under the inbox's lock, when a
    // notification arrives while none waits to be taken.
    explicit NotificationInbox(std::function<void()> wake);

    // Any thread.
    void add(Notification notification);
    // Whatever waits, oldest first; the next notification wakes again.
    std::deque<Notification> take();

private:
    const std::function<void()> m_wake;
    QMutex m_mutex;
    // Guarded by m_mutex.
    std::deque<Notification> m_waiting;
};
