#include "TestWorker.h"

#include "Wait.h"

#include <QCoreApplication>

#include <atomic>

TestWorker::TestWorker(Worker::Runs runs)
    : m_runs(runs)
    , m_owned(std::make_unique<Worker>(QStringLiteral("test.worker"), runs))
    , m_worker(*m_owned)
{
}

std::unique_ptr<Worker> TestWorker::handOver()
{
    return std::move(m_owned);
}

void TestWorker::runNext()
{
    m_worker.runNextWaiting();
    // The result was queued for this thread as the work ended.
    QCoreApplication::sendPostedEvents();
}

bool TestWorker::runAll()
{
    if (m_runs == Worker::Runs::whenTold) {
        m_worker.waitForDone();
    } else {
        // A marker after the works: once it ran, so did they. Shared, as it
        // may run after a wait that ran out.
        const auto reached = std::make_shared<std::atomic<bool>>(false);
        m_worker.run([reached] { *reached = true; });
        if (!waitUntil([&] { return reached->load(); }))
            return false;
    }
    // The results were queued for this thread as the works ended.
    QCoreApplication::sendPostedEvents();
    return true;
}
