#include "Platform/Linux/XdgUserFolders.h"

#include <QDir>
#include <QStandardPaths>

QString XdgUserFolders::home() const
{
    return QDir::homePath();
}

QString XdgUserFolders::config() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString XdgUserFolders::data() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
