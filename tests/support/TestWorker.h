#pragma once

#include "Support/Worker.h"

#include <memory>

// A worker for an owner that takes one, with a hold on it for the test: by
// default its work runs when the test says (Worker::Runs::whenTold), in the
// order handed. The owner keeps the worker for as long as it lives; the
// test uses it only meanwhile.
class TestWorker {
public:
    explicit TestWorker(Worker::Runs runs = Worker::Runs::whenTold);

    // The worker, for the owner's constructor; called once.
    std::unique_ptr<Worker> handOver();
    Worker &worker() const { return m_worker; }

    // Works handed and not yet run (Runs::whenTold only).
    qsizetype waiting() const { return m_worker.waitingCount(); }
    // Runs the oldest waiting work and delivers its result (Runs::whenTold
    // only).
    void runNext();
    // Runs every work handed so far, or waits (bounded) until the worker's
    // thread has run them, and delivers their results; false when the wait
    // ran out.
    [[nodiscard]] bool runAll();

private:
    const Worker::Runs m_runs;
    std::unique_ptr<Worker> m_owned;
    Worker &m_worker;
};
