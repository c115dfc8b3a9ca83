#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// What a running process has used so far, read from /proc: its CPU time
// (utime + stime of /proc/<pid>/stat, all threads, also those that ended)
// and, for each thread alive now, its name, CPU time and context switches
// (/proc/<pid>/task/<tid>/stat and status).
struct ProcessUsage {
    struct Thread {
        QString name;
        double cpuSeconds = 0;
        qint64 voluntarySwitches = 0;
        qint64 involuntarySwitches = 0;
    };

    double cpuSeconds = 0;
    // By thread id.
    QHash<QString, Thread> threads;

    // None when the process is gone or its entries cannot be read.
    static std::optional<ProcessUsage> of(qint64 pid);
};

// What a process used while `work` ran, and for how long.
struct UsageSpan {
    ProcessUsage before;
    ProcessUsage after;
    double seconds = 0;
};

// Runs `work` between two readings of the process's entries; none when
// either reading failed.
std::optional<UsageSpan> usageDuring(qint64 pid, const std::function<void()> &work);

// The use of the threads alive at the end since the start (all of theirs for
// a thread started in between), summed by thread name. Threads that ended in
// between are not counted: a thread that ends takes its counts along, so
// sums over the threads of each moment cannot be compared.
QHash<QString, ProcessUsage::Thread> threadUseBetween(const ProcessUsage &before, const ProcessUsage &after);

// A thread's name as a benchmark counter's name part: letters and digits,
// anything else an underscore ("Thread (pooled)" → "Thread__pooled_").
std::string counterName(const QString &threadName);
