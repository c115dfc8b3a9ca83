#pragma once

#include "Support/FileError.h"

#include <QByteArray>
#include <QString>

// Files the user owns are never left half-written: the new content goes to a
// temporary file in the same folder and reaches the disk before it replaces
// the old one. A full disk or an I/O error fails the write and leaves the old
// file as it was.
namespace AtomicFile {

// Writes `contents` to `path`, creating missing parent folders. Through a
// symbolic link the link's target is written and the link stays. A
// replacement keeps the old file's permissions; a new file is readable by
// its owner only. On failure the old file is untouched and `error` (when
// given) says why.
[[nodiscard]] bool write(const QString &path, const QByteArray &contents, FileError *error = nullptr);

// Copies `path` to `backupPath`, with the same permissions, unless a backup
// is already there. A backup is made only from a whole read of `path`, and
// an empty file where `path` is not empty (left by a write that failed) is
// no backup and is made again. True when a backup exists afterwards (or
// there was nothing to back up); on failure `error` (when given) says why.
[[nodiscard]] bool backUpOnce(const QString &path, const QString &backupPath, FileError *error = nullptr);

} // namespace AtomicFile
