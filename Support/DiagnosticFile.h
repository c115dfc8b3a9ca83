#pragma once

#include <QByteArray>
#include <QString>

// The diagnostic files written under fixed names in the shared /tmp. Anyone
// can create a name there first, so a write never goes through a symbolic
// link, nor into a file that another user owns or that has other names; the
// file is readable by its owner only. A refused or failed write is logged.
namespace DiagnosticFile {

void write(const QString &path, const QByteArray &contents);

} // namespace DiagnosticFile
