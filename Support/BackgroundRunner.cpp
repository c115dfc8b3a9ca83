#include "Support/BackgroundRunner.h"

#include <QCoreApplication>
#include <QThreadPool>

BackgroundRunner runnerOrGlobalThreadPool(BackgroundRunner runner)
{
    if (runner)
        return runner;
    return [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
}

void onMainThread(std::function<void()> work)
{
    // The application object lives on the main thread as long as the process.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}
