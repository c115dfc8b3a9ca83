#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes `contents` to the file at `path`, replacing what it held, with
// `permissions`; whether it all went.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &contents, QFileDevice::Permissions permissions);
