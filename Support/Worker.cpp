#include "Support/Worker.h"

#include <QEventLoop>
#include <QSemaphore>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

struct Worker::Shared {
    explicit Shared(QString threadName)
        : name(std::move(threadName))
    {
    }

    const QString name;
    std::mutex mutex;
    // Under `mutex`. The owner's end, where results are queued; null once
    // the worker is gone.
    QObject *owner = nullptr;
    // Under `mutex`. The thread's end, where work is queued; null before the
    // thread runs its loop and after it ended.
    QObject *queue = nullptr;
    // Under `mutex`. Work handed before the thread's queue was there.
    std::deque<std::function<void()>> early;
    // Set once the worker is gone: no work starts any more.
    std::atomic<bool> stopping{false};
    // Touched on the thread only.
    QEventLoop *loop = nullptr;
};

namespace {

// The workers' threads that run, for Worker::waitForThreadsToEnd().
struct RunningThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningThreads &runningThreads()
{
    static RunningThreads threads;
    return threads;
}

// Counts the thread it lives on while it lives.
class CountedThread {
public:
    CountedThread()
    {
        std::lock_guard lock(runningThreads().mutex);
        ++runningThreads().count;
    }
    ~CountedThread()
    {
        RunningThreads &threads = runningThreads();
        std::lock_guard lock(threads.mutex);
        if (--threads.count == 0)
            threads.ended.notify_all();
    }
    CountedThread(const CountedThread &) = delete;
    CountedThread &operator=(const CountedThread &) = delete;
};

// Queues `work` on the thread's end.
void queueOn(QObject *queue, std::function<void()> work)
{
    QMetaObject::invokeMethod(queue, std::move(work), Qt::QueuedConnection);
}

} // namespace

Worker::Worker(const QString &name, Runs runs)
    : m_shared(std::make_shared<Shared>(name))
    , m_runs(runs)
{
    m_shared->owner = &m_owner;
}

Worker::~Worker()
{
    supersedeLatest();
    std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->owner = nullptr;
    m_shared->early.clear();
    // The loop ends once the running work, if any, has ended; the works still
    // queued are dropped with the thread's end, what is queued for the owner
    // with m_owner.
    if (m_shared->queue)
        queueOn(m_shared->queue, [shared = m_shared] { shared->loop->quit(); });
}

void Worker::run(std::function<void()> work)
{
    if (m_runs == Runs::whenTold) {
        m_told.push_back(std::move(work));
        return;
    }
    auto skippedOnceStopping = [shared = m_shared, work = std::move(work)] {
        if (!shared->stopping)
            work();
    };
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->queue) {
        queueOn(m_shared->queue, std::move(skippedOnceStopping));
        return;
    }
    m_shared->early.push_back(std::move(skippedOnceStopping));
    if (m_started)
        return;
    // Started at the first work, so a worker that is never used costs no
    // thread. Detached: the thread holds what it shares with the worker, and
    // ends by itself once its loop has, whether the worker is still there or
    // not; nobody joins it.
    m_started = true;
    // Counted from here, so that the thread is waited for even before it
    // runs.
    auto counted = std::make_unique<CountedThread>();
    std::thread([shared = m_shared, counted = std::move(counted)] {
        pthread_setname_np(pthread_self(), shared->name.left(15).toLocal8Bit().constData());
        std::unique_ptr<QEventLoop> loop;
        std::unique_ptr<QObject> queue;
        {
            // Made under the lock, which the worker's destruction takes: the
            // worker, and so the application it needs, is still there.
            std::lock_guard lock(shared->mutex);
            if (shared->stopping)
                return;
            loop = std::make_unique<QEventLoop>();
            queue = std::make_unique<QObject>();
            shared->loop = loop.get();
            shared->queue = queue.get();
            for (std::function<void()> &waiting : shared->early)
                queueOn(queue.get(), std::move(waiting));
            shared->early.clear();
        }
        loop->exec();
        std::lock_guard lock(shared->mutex);
        shared->queue = nullptr;
    }).detach();
}

void Worker::waitForDone()
{
    if (const std::shared_ptr<QSemaphore> done = markDone())
        done->acquire();
}

bool Worker::waitForDone(std::chrono::milliseconds bound)
{
    const std::shared_ptr<QSemaphore> done = markDone();
    return !done || done->tryAcquire(1, int(bound.count()));
}

std::shared_ptr<QSemaphore> Worker::markDone()
{
    while (!m_told.empty())
        runNextWaiting();
    if (!m_started)
        return nullptr;
    // Shared with the work, which may run after a bounded wait gave up.
    auto done = std::make_shared<QSemaphore>();
    run([done] { done->release(); });
    return done;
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

bool Worker::waitForThreadsToEnd(int milliseconds)
{
    RunningThreads &threads = runningThreads();
    std::unique_lock lock(threads.mutex);
    return threads.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return threads.count == 0; });
}

void Worker::post(Shared &shared, std::function<void()> deliver)
{
    std::lock_guard lock(shared.mutex);
    if (shared.owner)
        QMetaObject::invokeMethod(shared.owner, std::move(deliver), Qt::QueuedConnection);
}
