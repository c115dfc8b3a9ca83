#include "Support/Worker.h"

#include <QSemaphore>

Worker::Worker(const QString &name, Runs runs)
    : m_queue(std::make_unique<QObject>())
    , m_runs(runs)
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
    if (m_runs == Runs::whenTold) {
        m_told.push_back(std::move(work));
        return;
    }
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
    while (!m_told.empty())
        runNextWaiting();
    if (!m_started)
        return;
    QSemaphore done;
    QMetaObject::invokeMethod(m_queue.get(), [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

void Worker::dropCoalesced()
{
    if (m_waiting)
        m_waiting->store(true);
    m_coalescedDropped->store(true);
    m_coalescedDropped = std::make_shared<std::atomic<bool>>(false);
}

void Worker::runNextWaiting()
{
    if (m_told.empty())
        return;
    const std::function<void()> work = std::move(m_told.front());
    m_told.pop_front();
    work();
}

void Worker::post(std::function<void()> deliver)
{
    QMetaObject::invokeMethod(&m_owner, std::move(deliver), Qt::QueuedConnection);
}
