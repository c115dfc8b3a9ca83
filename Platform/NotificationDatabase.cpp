#include "Platform/NotificationDatabase.h"

QString NotificationDatabase::pathIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/quib/notifications.db");
}
