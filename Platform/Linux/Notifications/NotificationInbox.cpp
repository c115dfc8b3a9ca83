#include "Platform/Linux/Notifications/NotificationInbox.h"

#include <algorithm>
#include <utility>

NotificationInbox::NotificationInbox(std::function<void()> wake)
    : m_wake(std::move(wake))
{
}

void NotificationInbox::add(Notification notification)
{
    QMutexLocker locker(&m_mutex);
    const auto sameName = [&](const Notification &waiting) { return waiting.name == notification.name; };
    if (std::count_if(m_waiting.begin(), m_waiting.end(), sameName) >= maximumWaiting)
        m_waiting.erase(std::find_if(m_waiting.begin(), m_waiting.end(), sameName));
    const bool wasEmpty = m_waiting.empty();
    m_waiting.push_back(std::move(notification));
    if (wasEmpty)
        m_wake();
}

std::deque<NotificationInbox::Notification> NotificationInbox::take()
{
    QMutexLocker locker(&m_mutex);
    return std::exchange(m_waiting, {});
}
