#include "Support/Worker.h"

#include "Wait.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Holds the worker's thread until opened, so that what is handed meanwhile
// waits behind it.
class Gate {
public:
    // Hands the worker a work that waits until open() is called.
    void close(Worker &worker)
    {
        worker.run([this] {
            m_reached.release();
            m_open.acquire();
        });
        m_reached.acquire();
    }
    void open() { m_open.release(); }

private:
    QSemaphore m_reached;
    QSemaphore m_open;
};

// Runs the event loop until everything queued for the main thread before
// this call has been handled.
void drainMainThread()
{
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return reached; }));
}

// A work that runs until it is superseded, which only the owner's thread can
// do; bounded so that a fault fails the test instead of hanging it.
bool waitForSuperseded(const std::atomic<bool> &superseded)
{
    for (int spins = 0; spins < 1'000'000 && !superseded.load(); ++spins)
        QThread::yieldCurrentThread();
    return superseded.load();
}

} // namespace

TEST(Worker, WorkRunsOffTheOwnersThreadInOrderAndResultsComeBackOnItInOrder)
{
    Worker worker(QStringLiteral("test.worker"));
    std::vector<int> ranOn;
    std::vector<QThread *> workThreads;
    std::vector<int> delivered;
    std::vector<QThread *> deliveryThreads;
    for (int index = 0; index < 50; ++index) {
        worker.run(
            [&, index] {
                // Only the worker's thread touches these until waitForDone().
                ranOn.push_back(index);
                workThreads.push_back(QThread::currentThread());
                return index;
            },
            [&](int result) {
                delivered.push_back(result);
                deliveryThreads.push_back(QThread::currentThread());
            });
    }
    worker.waitForDone();
    ASSERT_EQ(ranOn.size(), 50U);
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 50; }));

    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ranOn, expected);
    EXPECT_EQ(delivered, expected);
    for (QThread *thread : workThreads) {
        EXPECT_EQ(thread, workThreads.front()) << "one thread runs every work";
        EXPECT_NE(thread, QThread::currentThread());
    }
    for (QThread *thread : deliveryThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST(Worker, WorkMayUseObjectsThatNeedAnEventLoop)
{
    Worker worker(QStringLiteral("test.worker"));
    std::atomic<QThread *> firedOn = nullptr;
    worker.run([&] { QTimer::singleShot(0, [&] { firedOn = QThread::currentThread(); }); });
    ASSERT_TRUE(waitUntil([&] { return firedOn.load() != nullptr; }));
    EXPECT_NE(firedOn.load(), QThread::currentThread());
}

TEST(Worker, WaitForDoneReturnsOnceEveryWorkHandedHasEnded)
{
    Worker worker(QStringLiteral("test.worker"));
    std::atomic<int> ended = 0;
    for (int index = 0; index < 20; ++index)
        worker.run([&] {
            QThread::yieldCurrentThread();
            ++ended;
        });
    worker.waitForDone();
    EXPECT_EQ(ended.load(), 20);
    // A worker that was never handed anything has nothing to wait for.
    Worker idle(QStringLiteral("test.idle"));
    idle.waitForDone();
}

// For an owner whose end waits for its writes, but not for ever.
TEST(Worker, ABoundedWaitForDoneGivesUpWhileAWorkBlocksAndSaysWhetherAllEnded)
{
    Worker worker(QStringLiteral("test.worker"));
    Gate gate;
    gate.close(worker);
    std::atomic<bool> followingRan = false;
    worker.run([&] { followingRan = true; });
    EXPECT_FALSE(worker.waitForDone(std::chrono::milliseconds(50)));
    EXPECT_FALSE(followingRan);
    // The wait that gave up leaves nothing behind that the work touches.
    gate.open();
    EXPECT_TRUE(worker.waitForDone(std::chrono::seconds(10)));
    EXPECT_TRUE(followingRan);
    Worker idle(QStringLiteral("test.idle"));
    EXPECT_TRUE(idle.waitForDone(std::chrono::milliseconds(0)));
}

TEST(Worker, NothingIsDeliveredOnceTheWorkerIsGone)
{
    int delivered = 0;
    {
        Worker worker(QStringLiteral("test.worker"));
        worker.run([] { return 1; }, [&](int) { ++delivered; });
        worker.runLatest([](const std::atomic<bool> &) { return 2; }, [&](int) { ++delivered; });
        worker.runCoalesced([] { return 3; }, [&](int) { ++delivered; });
        // The results are queued for this thread, which has not yet turned.
        worker.waitForDone();
    }
    drainMainThread();
    EXPECT_EQ(delivered, 0);
}

// A work that blocks (a read that waits on a FIFO, a decode that runs long)
// never holds its owner's destruction: the destructor returns while it runs,
// tells it to stop and skips the work not started. The work goes on with
// what it owns, its result dropped, and its thread lets go of it and ends
// once it is done; the app's end waits for that thread a bounded time.
TEST(Worker, TheDestructorLeavesABlockingWorkToEndAloneAndSkipsTheWorkNotStarted)
{
    struct Blocked {
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> ended = false;
        std::atomic<bool> sawSuperseded = false;
    };
    auto blocked = std::make_shared<Blocked>();
    std::weak_ptr<Blocked> heldByTheWork = blocked;
    std::atomic<bool> waitingRan = false;
    bool delivered = false;
    auto worker = std::make_unique<Worker>(QStringLiteral("test.worker"));
    worker->runLatest(
        [blocked](const std::atomic<bool> &superseded) {
            blocked->started.release();
            // Bounded, so that a destructor that waits fails the test instead
            // of hanging it.
            blocked->release.tryAcquire(1, 10000);
            blocked->sawSuperseded = superseded.load();
            blocked->ended = true;
            return 0;
        },
        [&](int) { delivered = true; });
    worker->run([&] { waitingRan = true; });
    blocked->started.acquire();
    worker.reset();
    const bool endedBeforeTheDestructorReturned = blocked->ended;
    EXPECT_FALSE(endedBeforeTheDestructorReturned) << "the destructor waited for the running work";
    EXPECT_FALSE(Worker::waitForThreadsToEnd(100)) << "the thread of the running work was not counted";

    blocked->release.release();
    ASSERT_TRUE(waitUntil([&] { return blocked->ended.load(); }));
    EXPECT_TRUE(blocked->sawSuperseded);
    blocked.reset();
    // The thread drops the work, and what it holds, once the work is done.
    EXPECT_TRUE(waitUntil([&] { return heldByTheWork.expired(); }));
    EXPECT_TRUE(Worker::waitForThreadsToEnd(10000));
    drainMainThread();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(waitingRan);
}

TEST(Worker, TheLatestResultWins)
{
    Worker worker(QStringLiteral("test.worker"));
    std::vector<int> ran;
    std::vector<int> delivered;
    const auto latest = [&](int value) {
        worker.runLatest(
            [&ran, value](const std::atomic<bool> &) {
                ran.push_back(value);
                return value;
            },
            [&](int result) { delivered.push_back(result); });
    };

    // Superseded before they start: skipped.
    Gate gate;
    gate.close(worker);
    latest(1);
    latest(2);
    latest(3);
    gate.open();
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(ran, std::vector<int>{3});

    // Superseded after its result was queued for this thread: dropped.
    latest(4);
    worker.waitForDone();
    latest(5);
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(delivered, (std::vector<int>{3, 5}));

    // Superseded without a new work: nothing of it comes back.
    latest(6);
    worker.waitForDone();
    worker.supersedeLatest();
    worker.run([] { return 7; }, [&](int result) { delivered.push_back(result); });
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 3; }));
    EXPECT_EQ(delivered, (std::vector<int>{3, 5, 7}));
}

TEST(Worker, ASupersededRunningWorkIsToldToStopAndItsResultIsDropped)
{
    Worker worker(QStringLiteral("test.worker"));
    QSemaphore started;
    std::optional<bool> firstSawSuperseded;
    std::vector<int> delivered;
    worker.runLatest(
        [&](const std::atomic<bool> &superseded) {
            started.release();
            firstSawSuperseded = waitForSuperseded(superseded);
            return 1;
        },
        [&](int result) { delivered.push_back(result); });
    started.acquire();
    worker.runLatest([](const std::atomic<bool> &superseded) { return superseded.load() ? -2 : 2; }, [&](int result) { delivered.push_back(result); });
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    drainMainThread();
    EXPECT_EQ(firstSawSuperseded, true);
    EXPECT_EQ(delivered, std::vector<int>{2});
}

TEST(Worker, OnlyTheLatestWaitingCoalescedWorkFollowsTheRunningOne)
{
    Worker worker(QStringLiteral("test.worker"));
    QSemaphore started;
    QSemaphore release;
    std::vector<int> ran;
    std::vector<int> delivered;
    const auto deliver = [&](int result) { delivered.push_back(result); };
    worker.runCoalesced(
        [&] {
            started.release();
            release.acquire();
            ran.push_back(1);
            return 1;
        },
        deliver);
    started.acquire();
    // The first one runs: these wait behind it, and each replaces the last.
    for (int value : {2, 3, 4})
        worker.runCoalesced(
            [&ran, value] {
                ran.push_back(value);
                return value;
            },
            deliver);
    // Work handed otherwise is never replaced.
    worker.run([&ran] { ran.push_back(0); });
    release.release();
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    drainMainThread();
    EXPECT_EQ(ran, (std::vector<int>{1, 4, 0}));
    EXPECT_EQ(delivered, (std::vector<int>{1, 4}));
}

TEST(Worker, ResultsComeBackToTheThreadThatMadeTheWorker)
{
    // An owner on a thread of its own, with its own event loop.
    QThread owner;
    QObject onOwner;
    onOwner.moveToThread(&owner);
    owner.start();
    std::atomic<QThread *> deliveredOn = nullptr;
    std::unique_ptr<Worker> worker;
    QMetaObject::invokeMethod(
        &onOwner,
        [&] {
            worker = std::make_unique<Worker>(QStringLiteral("test.worker"));
            worker->run([] { return 0; }, [&](int) { deliveredOn = QThread::currentThread(); });
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return deliveredOn.load() != nullptr; }));
    EXPECT_EQ(deliveredOn.load(), &owner);
    QMetaObject::invokeMethod(&onOwner, [&] { worker.reset(); }, Qt::BlockingQueuedConnection);
    owner.quit();
    owner.wait();
}

TEST(Worker, DroppedCoalescedWorkIsSkippedOrItsResultDropped)
{
    Worker worker(QStringLiteral("test.worker"));
    std::vector<int> ran;
    std::vector<int> delivered;
    const auto coalesced = [&](int value) {
        worker.runCoalesced(
            [&ran, value] {
                ran.push_back(value);
                return value;
            },
            [&](int result) { delivered.push_back(result); });
    };

    // Waiting: skipped.
    Gate gate;
    gate.close(worker);
    coalesced(1);
    worker.dropCoalesced();
    gate.open();
    worker.waitForDone();
    // Ran, its result queued for this thread: dropped.
    coalesced(2);
    worker.waitForDone();
    worker.dropCoalesced();
    // Handed after: delivered.
    coalesced(3);
    worker.waitForDone();
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    drainMainThread();
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
    EXPECT_EQ(delivered, std::vector<int>{3});
}

TEST(Worker, ToldWorkRunsOnTheOwnersThreadInOrderOnlyWhenTold)
{
    std::vector<int> ran;
    std::vector<int> delivered;
    const auto deliver = [&](int result) { delivered.push_back(result); };
    {
        Worker worker(QStringLiteral("test.told"), Worker::Runs::whenTold);
        worker.run(
            [&] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                ran.push_back(1);
                return 1;
            },
            deliver);
        // The same policies: the first of these is superseded before it runs.
        for (int value : {2, 3})
            worker.runLatest(
                [&ran, value](const std::atomic<bool> &) {
                    ran.push_back(value);
                    return value;
                },
                deliver);
        EXPECT_EQ(worker.waitingCount(), 3);
        EXPECT_TRUE(ran.empty());

        worker.runNextWaiting();
        EXPECT_EQ(ran, std::vector<int>{1});
        EXPECT_TRUE(delivered.empty()) << "results come back through the event loop";
        drainMainThread();
        EXPECT_EQ(delivered, std::vector<int>{1});

        worker.waitForDone();
        EXPECT_EQ(worker.waitingCount(), 0);
        EXPECT_EQ(ran, (std::vector<int>{1, 3}));
        drainMainThread();
        EXPECT_EQ(delivered, (std::vector<int>{1, 3}));

        // What waits, and what was not delivered, goes with the worker.
        for (int value : {4, 5})
            worker.run(
                [&ran, value] {
                    ran.push_back(value);
                    return value;
                },
                deliver);
        worker.runNextWaiting();
    }
    drainMainThread();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(delivered, (std::vector<int>{1, 3}));
}
