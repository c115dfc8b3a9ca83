#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QSemaphore;

// One thread of its own that runs the work its owner hands it, one piece
// after the other in the order handed (the thread runs an event loop, so the
// work may use objects that need one, such as QProcess). A result comes back
// to the thread that made the worker (the owner's) and reaches its handler
// there only while the worker lives: an owner that holds its worker as its
// last member is never called back once its destruction began.
//
// The destructor waits for nothing: it tells the running work to stop
// (runLatest's `superseded`), skips the work not started yet and drops every
// result not yet delivered. A work that still runs (a decode, a read that
// waits) goes on alone on the thread, which ends after it; so a work owns
// what it uses (copies, shared pointers), never the owner's members. An owner
// whose writes must land first calls waitForDone() in its destructor, and
// only such an owner's work may use its members.
//
// Calls are made on the owner's thread.
class Worker {
public:
    // Where the work runs: on the worker's own thread, or, for tests that
    // choose when each work runs, on the owner's thread at runNextWaiting().
    // Either way in the order handed, with the same policies, and with the
    // results reaching the owner through its event loop.
    enum class Runs { onItsThread, whenTold };

    // `name` names the thread.
    explicit Worker(const QString &name, Runs runs = Runs::onItsThread);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Runs `work` after everything handed before it.
    void run(std::function<void()> work);

    // Runs `work` as run() does, then calls `deliver` on the owner's thread
    // with what `work` returns (if anything).
    template <typename Work, typename Deliver>
    void run(Work work, Deliver deliver)
    {
        run([shared = m_shared, work = std::move(work), deliver = std::move(deliver)]() mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
                work();
                post(*shared, std::move(deliver));
            } else {
                post(*shared, [deliver = std::move(deliver), result = work()]() mutable { deliver(std::move(result)); });
            }
        });
    }

    // The latest result wins: a later runLatest() supersedes this one. A
    // superseded work that has not started is skipped; one that runs sees
    // `superseded` set (so that a long one may stop early) and its result is
    // dropped. The destructor supersedes the last one too.
    template <typename Work, typename Deliver>
    void runLatest(Work work, Deliver deliver)
    {
        supersedeLatest();
        auto superseded = std::make_shared<std::atomic<bool>>(false);
        m_latest = superseded;
        run([shared = m_shared, superseded, work = std::move(work), deliver = std::move(deliver)]() mutable {
            if (superseded->load())
                return;
            // Checked again on the owner's thread, where a later call sets it.
            post(*shared, [superseded, deliver = std::move(deliver), result = work(*superseded)]() mutable {
                if (!superseded->load())
                    deliver(std::move(result));
            });
        });
    }

    // Supersedes the last runLatest() without handing a new one.
    void supersedeLatest()
    {
        if (m_latest)
            m_latest->store(true);
    }

    // The latest waiting work wins: a later runCoalesced() replaces this one
    // while it has not started; once started, it ends and delivers, and the
    // later one follows it. A burst of calls thus costs one work running and
    // one to follow.
    template <typename Work, typename Deliver>
    void runCoalesced(Work work, Deliver deliver)
    {
        if (m_waiting)
            m_waiting->store(true);
        auto replaced = std::make_shared<std::atomic<bool>>(false);
        m_waiting = replaced;
        run([shared = m_shared, replaced, dropped = m_coalescedDropped, work = std::move(work), deliver = std::move(deliver)]() mutable {
            // Cannot be replaced any more once it starts.
            if (replaced->exchange(true))
                return;
            // Checked on the owner's thread, where dropCoalesced() sets it.
            post(*shared, [dropped, deliver = std::move(deliver), result = work()]() mutable {
                if (!dropped->load())
                    deliver(std::move(result));
            });
        });
    }

    // Withdraws every runCoalesced() handed so far without handing a new
    // one: the one waiting is skipped, and the result of one that runs or
    // ran is dropped if not yet delivered.
    void dropCoalesced();

    // Returns once every work handed so far has ended (not skipped); with
    // Runs::whenTold, after running every work waiting. Their results are
    // still delivered through the owner's event loop.
    void waitForDone();
    // The same, waiting at most `bound`: whether they have ended. For an
    // owner whose writes should land before it goes but may block (another
    // program's lock, a disk that hangs): once it stops waiting and goes,
    // the work still running ends alone and the rest is skipped, as at any
    // destruction, so that work owns what it uses.
    [[nodiscard]] bool waitForDone(std::chrono::milliseconds bound);

    // Runs::whenTold only: the number of works handed and not yet run (or
    // skipped), and running the oldest of them here, now.
    qsizetype waitingCount() const { return qsizetype(m_told.size()); }
    void runNextWaiting();

    // Waits, at most `milliseconds`, until the threads of every worker have
    // ended; whether they have. For the app's end, once its workers are gone
    // and before the toolkit goes: a work left running (a decode) may still
    // use the toolkit (the fonts an SVG's text is drawn with).
    static bool waitForThreadsToEnd(int milliseconds);

private:
    // What the worker's thread shares with the worker, and keeps while it
    // runs once the worker is gone.
    struct Shared;

    // Queues `deliver` for the owner's thread while the worker lives; called
    // on the worker's thread.
    static void post(Shared &shared, std::function<void()> deliver);
    // Hands a work that releases the semaphore returned once every work
    // handed before it has ended; none when nothing runs on a thread.
    std::shared_ptr<QSemaphore> markDone();

    // Lives on the owner's thread; what is queued for it goes with it.
    QObject m_owner;
    const std::shared_ptr<Shared> m_shared;
    const Runs m_runs;
    std::deque<std::function<void()>> m_told;
    bool m_started = false;
    std::shared_ptr<std::atomic<bool>> m_latest;
    std::shared_ptr<std::atomic<bool>> m_waiting;
    std::shared_ptr<std::atomic<bool>> m_coalescedDropped = std::make_shared<std::atomic<bool>>(false);
};
