#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QProcess;

// Runs the event loop until `condition` holds or `milliseconds` have passed
// (long enough for a loaded machine: a wait ends as soon as it holds);
// returns whether it holds. For events that come from outside the process.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 15000);

// Runs the event loop until the file at `path` holds what `complete` accepts
// (a file written in place can be seen before it is whole) or the wait ends;
// returns what the file held last.
QByteArray waitForContents(const QString &path, const std::function<bool(const QByteArray &)> &complete, int milliseconds = 15000);

// Waits, at most `milliseconds`, for `process` to end; whether it ended
// normally in time. One still running then is killed and reaped, so that no
// program of a test outlives the wait (nor makes the toolkit warn of it).
bool waitForEnd(QProcess &process, int milliseconds);
// Asks a running process to end and waits for it as waitForEnd() does:
// one that has not ended within `milliseconds` is killed and reaped.
void endProcess(QProcess &process, int milliseconds);
