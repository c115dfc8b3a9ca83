#pragma once

#include "Support/Subscription.h"

#include <QString>

#include <functional>

// The database of other applications' notifications: written by the
// notification journal (one record per notification, in the two tables
// `app` and `record`), read by the app notification monitor. The journal
// runs in the app's own process, so it tells the monitor when a record has
// landed instead of the monitor asking the file over and over.
class NotificationDatabase {
public:
    virtual ~NotificationDatabase() = default;

    // "quib/notifications.db" in the user's data folder.
    static QString pathIn(const QString &dataFolder);

    // `handler` runs on the main thread once the database exists and after
    // each record this process has written to it, the write committed. The
    // process's journal starts with the first observer.
    [[nodiscard]] virtual Subscription observeRecords(std::function<void()> handler) = 0;
};
