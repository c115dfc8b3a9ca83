#include "Wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps in the event loop between looks: a timed processEvents()
        // returns at once when nothing is pending, and parallel tests that
        // spin that way load the machine they wait on.
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

QByteArray waitForContents(const QString &path, const std::function<bool(const QByteArray &)> &complete, int milliseconds)
{
    QByteArray contents;
    waitUntil(
        [&] {
            QFile file(path);
            contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return complete(contents);
        },
        milliseconds);
    return contents;
}

bool waitForEnd(QProcess &process, int milliseconds)
{
    // waitForFinished() is false for a process that has already ended.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit;
}

void endProcess(QProcess &process, int milliseconds)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    waitForEnd(process, milliseconds);
}
