#pragma once

#include "Platform/NotificationDatabase.h"
#include "Support/Observers.h"

#include <QString>

#include <memory>

class NotificationJournal;
class Workspace;

// The notification database as this process's NotificationJournal writes
// it. The journal starts with the first observer (the app's notification
// monitor, made once the app holds its name on the bus), so a second launch,
// which ends as soon as it finds Quib running, neither watches the bus nor
// writes the file. Without a session bus there is no journal: one warning,
// and observers hear nothing.
class JournalNotificationDatabase final : public NotificationDatabase {
public:
    // `busAddress` empty: no session bus.
    JournalNotificationDatabase(const Workspace &workspace, QString busAddress, QString path);
    ~JournalNotificationDatabase() override;

    [[nodiscard]] Subscription observeRecords(std::function<void()> handler) override;

private:
    const Workspace &m_workspace;
    const QString m_busAddress;
    const QString m_path;
    Observers<> m_observers;
    // Made last, ended first: it reports to m_observers.
    std::unique_ptr<NotificationJournal> m_journal;
};
