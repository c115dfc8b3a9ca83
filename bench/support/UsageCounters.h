#pragma once

#include "ProcessUsage.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>

// A process's use over a span, as the figures every benchmark of the app's
// CPU prints.
struct Usage {
    // All threads, as a share of one core.
    double cpuPercent = 0;
    // Voluntary context switches of the live threads, a second.
    double wakeupsPerSecond = 0;
    // The same of the main thread alone (its id is the process's).
    double mainWakeupsPerSecond = 0;

    static Usage of(const UsageSpan &span);
};

// Whether the counters also go thread by thread.
enum class ThreadCounters { none, byName };

// Sets the counters of `span` named with `prefix`: cpu_percent,
// wakeups_per_s, main_wakeups_per_s; by thread name,
// cpu_percent_<thread> and wakeups_per_s_<thread> for the threads alive at
// the end, and cpu_percent_ended_threads for the threads that ended in
// between.
Usage reportUsage(benchmark::State &state, const UsageSpan &span, const std::string &prefix, ThreadCounters threads);

// The app's counters (by thread), the floor's (reference_...) and their
// ratios: ratio_to_reference (CPU), wakeups_ratio and main_wakeups_ratio;
// the app's use and the floor's.
std::pair<Usage, Usage> reportAgainstFloor(benchmark::State &state, const UsageSpan &app, const UsageSpan &floor);

// The use of two processes while `work` runs, read around the same span;
// none when either could not be read.
std::optional<std::pair<UsageSpan, UsageSpan>> usageOfBoth(qint64 first, qint64 second, const std::function<void()> &work);
