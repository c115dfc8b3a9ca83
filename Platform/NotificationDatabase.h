#pragma once

#include <QString>

// The database of other applications' notifications: written by the
// notification journal (one record per notification, in the two tables
// `app` and `record`), read by the app notification monitor.
namespace NotificationDatabase {

// "quib/notifications.db" in the user's data folder.
QString pathIn(const QString &dataFolder);

} // namespace NotificationDatabase
