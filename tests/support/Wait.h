#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Runs the event loop until `condition` holds or `milliseconds` have passed
// (long enough for a loaded machine: a wait ends as soon as it holds);
// returns whether it holds. For events that come from outside the process.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 15000);

// Runs the event loop until the file at `path` holds what `complete` accepts
// (a file written in place can be seen before it is whole) or the wait ends;
// returns what the file held last.
QByteArray waitForContents(const QString &path, const std::function<bool(const QByteArray &)> &complete, int milliseconds = 15000);
