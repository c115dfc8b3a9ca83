#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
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
