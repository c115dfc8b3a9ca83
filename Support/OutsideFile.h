#pragma once

#include "Support/FileError.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Reading files that another program writes or can replace. Such a path may
// hold a FIFO or a device, whose open or read would wait for good, or a file
// far larger than anything the reader expects: these are refused (with a
// logged reason) rather than waited on or loaded.
namespace OutsideFile {

// Bound of `read` for documents: far above any real one.
inline constexpr qint64 defaultLimit = 16 * 1024 * 1024;

// Opens `path` for reading without waiting on it, when it is a regular file.
// On failure `file` stays closed and `error` (when given) says why.
[[nodiscard]] bool open(QFile &file, const QString &path, QString *error = nullptr);

// The whole contents of regular file `path` when they take at most `limit`
// bytes; none otherwise, with `error` (when given) saying why.
std::optional<QByteArray> read(const QString &path, qint64 limit = defaultLimit, FileError *error = nullptr);

} // namespace OutsideFile
