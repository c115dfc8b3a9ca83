#include "Support/Worker.h"

#include <QSemaphore>

Worker::Worker(const QString &name)
    : m_queue(std::make_unique<QObject>())
{
    m_thread.setObjectName(name);
    m_queue->moveToThread(&m_thread);
}

Worker::~Worker()
{
    m_stopping = true;
    supersedeLatest();
    // The loop ends after the running work; what is still queued is dropped
    // with m_queue, and what is queued for the owner with m_owner.
    m_thread.quit();
    m_thread.wait();
}

void Worker::run(std::function<void()> work)
{
    if (!m_started) {
        // Started at the first work, so a worker that is never used costs no thread.
        m_thread.start();
        m_started = true;
    }
    QMetaObject::invokeMethod(
        m_queue.get(),
        [this, work = std::move(work)] {
            if (!m_stopping)
                work();
        },
        Qt::QueuedConnection);
}

void Worker::waitForDone()
{
    if (!m_started)
        return;
    QSemaphore done;
    QMetaObject::invokeMethod(m_queue.get(), [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

void Worker::post(std::function<void()> deliver)
{
    QMetaObject::invokeMethod(&m_owner, std::move(deliver), Qt::QueuedConnection);
}
