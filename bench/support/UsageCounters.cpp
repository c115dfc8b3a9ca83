#include "UsageCounters.h"

namespace {

// A ratio, or none when the floor did not use any.
void reportRatio(benchmark::State &state, const std::string &name, double app, double floor)
{
    if (floor > 0)
        state.counters[name] = benchmark::Counter(app / floor);
}

} // namespace

Usage Usage::of(const UsageSpan &span)
{
    double wakeups = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span.before, span.after))
        wakeups += double(thread.voluntarySwitches);
    return Usage{100 * cpuSecondsBetween(span.before, span.after) / span.seconds, wakeups / span.seconds,
                 double(mainThreadUseBetween(span.before, span.after).voluntarySwitches) / span.seconds};
}

Usage reportUsage(benchmark::State &state, const UsageSpan &span, const std::string &prefix, ThreadCounters threads)
{
    const Usage usage = Usage::of(span);
    const double elapsed = span.seconds;
    state.counters[prefix + "cpu_percent"] = benchmark::Counter(usage.cpuPercent);
    state.counters[prefix + "wakeups_per_s"] = benchmark::Counter(usage.wakeupsPerSecond);
    state.counters[prefix + "main_wakeups_per_s"] = benchmark::Counter(usage.mainWakeupsPerSecond);
    if (threads == ThreadCounters::none)
        return usage;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span.before, span.after)) {
        if (thread.runSeconds > 0)
            state.counters[prefix + "cpu_percent_" + counterName(thread.name)] = benchmark::Counter(100 * thread.runSeconds / elapsed);
        if (thread.voluntarySwitches > 0)
            state.counters[prefix + "wakeups_per_s_" + counterName(thread.name)] = benchmark::Counter(double(thread.voluntarySwitches) / elapsed);
    }
    state.counters[prefix + "cpu_percent_ended_threads"] = benchmark::Counter(100 * endedThreadsSecondsBetween(span.before, span.after) / elapsed);
    return usage;
}

std::pair<Usage, Usage> reportAgainstFloor(benchmark::State &state, const UsageSpan &app, const UsageSpan &floor)
{
    const Usage own = reportUsage(state, app, std::string(), ThreadCounters::byName);
    const Usage reference = reportUsage(state, floor, "reference_", ThreadCounters::none);
    reportRatio(state, "ratio_to_reference", own.cpuPercent, reference.cpuPercent);
    reportRatio(state, "wakeups_ratio", own.wakeupsPerSecond, reference.wakeupsPerSecond);
    reportRatio(state, "main_wakeups_ratio", own.mainWakeupsPerSecond, reference.mainWakeupsPerSecond);
    return {own, reference};
}

std::optional<std::pair<UsageSpan, UsageSpan>> usageOfBoth(qint64 first, qint64 second, const std::function<void()> &work)
{
    std::optional<UsageSpan> inner;
    const std::optional<UsageSpan> outer = usageDuring(first, [&] { inner = usageDuring(second, work); });
    if (!outer || !inner)
        return std::nullopt;
    return std::pair{*outer, *inner};
}
