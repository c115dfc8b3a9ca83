#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// What a running process has used so far, read from /proc: its CPU time
// (utime + stime of /proc/<pid>/stat, all threads, also those that ended)
// and, for each thread alive now, its name, CPU time and context switches
// (/proc/<pid>/task/<tid>/stat, schedstat and status).
struct ProcessUsage {
    struct Thread {
        QString name;
        // In clock ticks (stat), as the process's own total counts it.
        double cpuSeconds = 0;
        // Counted in nanoseconds (schedstat's time on a CPU): a span of a
        // few seconds of a process that uses 1 % of a core is a few ticks.
        double runSeconds = 0;
        // A wake-up each: the thread slept (waited for an event, a timer,
        // a lock) and was woken.
        qint64 voluntarySwitches = 0;
        qint64 involuntarySwitches = 0;
    };

    qint64 processId = 0;
    double cpuSeconds = 0;
    // By thread id; the main thread's id is the process's.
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

// The app keeps working for some seconds after its notch first shows: its
// sources start, the media bridge reports, the song's artwork and lyrics
// come, a missing sound server is tried again. A span of its steady state
// begins this long after; from the first picture it would count that work.
constexpr int startUpMilliseconds = 5000;

// Runs `work` between two readings of the process's entries; none when
// either reading failed.
std::optional<UsageSpan> usageDuring(qint64 pid, const std::function<void()> &work);

// The use of the threads alive at the end since the start (all of theirs for
// a thread started in between), summed by thread name. Threads that ended in
// between are not counted: a thread that ends takes its counts along, so
// sums over the threads of each moment cannot be compared.
QHash<QString, ProcessUsage::Thread> threadUseBetween(const ProcessUsage &before, const ProcessUsage &after);

// The main thread's use (the thread whose id is the process's) since the
// start.
ProcessUsage::Thread mainThreadUseBetween(const ProcessUsage &before, const ProcessUsage &after);

// What threads that ended in between used since the start, to the tick: the
// process's total less its live threads' ticks.
double endedThreadsSecondsBetween(const ProcessUsage &before, const ProcessUsage &after);

// The CPU time of the whole process since the start: the run time of the
// threads alive at the end, and what threads that ended in between used.
double cpuSecondsBetween(const ProcessUsage &before, const ProcessUsage &after);

// A thread's name as a benchmark counter's name part: letters and digits,
// anything else an underscore ("Thread (pooled)" → "Thread__pooled_").
std::string counterName(const QString &threadName);
