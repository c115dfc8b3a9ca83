#pragma once

#include <QHash>
#include <QString>

// The keys of the desktop entry at `path` as written, its one group's (a
// desktop entry is not an INI file: its commas are text); none when it
// cannot be read.
QHash<QString, QString> desktopEntryKeys(const QString &path);
