#include "Platform/Linux/Notifications/JournalNotificationDatabase.h"

#include "Platform/Linux/Notifications/NotificationJournal.h"
#include "Support/Log.h"

JournalNotificationDatabase::JournalNotificationDatabase(const Workspace &workspace, QString busAddress, QString path)
    : m_workspace(workspace)
    , m_busAddress(std::move(busAddress))
    , m_path(std::move(path))
{
    if (m_busAddress.isEmpty())
        qCWarning(lcDBus, "Quib: no session bus; other applications' notifications will not show");
}

JournalNotificationDatabase::~JournalNotificationDatabase() = default;

Subscription JournalNotificationDatabase::observeRecords(std::function<void()> handler)
{
    Subscription subscription = m_observers.add(std::move(handler));
    if (!m_journal && !m_busAddress.isEmpty())
        m_journal = std::make_unique<NotificationJournal>(m_workspace, m_busAddress, m_path, [this] { m_observers.notify(); });
    return subscription;
}
