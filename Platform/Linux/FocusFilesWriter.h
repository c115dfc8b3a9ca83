#pragma once

#include "Support/Worker.h"

#include <QString>

// Writes a desktop's do-not-disturb state as the Focus files (FocusFiles) in
// a folder: the files are replaced atomically on a thread of their own, in
// the order of the changes, and only when their contents change. Each
// desktop's switch is followed by a class of its own derived from this one,
// chosen once at start.
class FocusFilesWriter {
public:
    virtual ~FocusFilesWriter();
    FocusFilesWriter(const FocusFilesWriter &) = delete;
    FocusFilesWriter &operator=(const FocusFilesWriter &) = delete;

protected:
    explicit FocusFilesWriter(QString folder);

    // Made as soon as the switch is known to exist, so that the Focus monitor
    // watches the folder then rather than at its next retry.
    void makeFolder();
    void write(bool doNotDisturb);

private:
    QString m_folder;
    // The writes land in the order of the changes; destroyed after the
    // derived class has stopped following its switch.
    Worker m_writes{QStringLiteral("quib.focus.write")};
};
