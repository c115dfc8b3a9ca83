// CPU time and wake-ups of the running app over a minute in which nothing
// happens: the app on a private X server and a private session bus, no media,
// no alerts. Reported as counters: CPU time used (utime + stime of
// /proc/<pid>/stat, all threads), its share of the minute, and the voluntary
// and involuntary context switches of the app's threads (from
// /proc/<pid>/task/*/status, threads that end during the minute left out),
// each as a total and per second, and the voluntary ones by thread name
// ("voluntary_by_<name>"), which says whose wake-ups they are.

#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "ProcessUsage.h"
#include "QuibProcess.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int settleSeconds = 5;
constexpr int idleSeconds = 60;

void idleCpu(benchmark::State &state)
{
    PrivateDisplay display;
    PrivateBus bus;
    QuibProcess quib;
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
    if (!display.isRunning() || !bus.isRunning()) {
        state.SkipWithError("no private X server or session bus");
        return;
    }
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    QThread::sleep(settleSeconds);

    std::optional<UsageSpan> span;
    for (auto _ : state)
        span = usageDuring(app.processId(), [] { QThread::sleep(idleSeconds); });
    if (!span || !app.isRunning()) {
        state.SkipWithError("could not read the app's /proc entries");
        return;
    }
    const double elapsed = span->seconds;
    const double cpu = span->after.cpuSeconds - span->before.cpuSeconds;
    double voluntarySwitches = 0;
    double involuntarySwitches = 0;
    const QHash<QString, ProcessUsage::Thread> byName = threadUseBetween(span->before, span->after);
    for (const ProcessUsage::Thread &thread : byName) {
        voluntarySwitches += double(thread.voluntarySwitches);
        involuntarySwitches += double(thread.involuntarySwitches);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000);
    state.counters["cpu_percent"] = benchmark::Counter(100 * cpu / elapsed);
    state.counters["voluntary_switches"] = benchmark::Counter(voluntarySwitches);
    state.counters["voluntary_switches_per_s"] = benchmark::Counter(voluntarySwitches / elapsed);
    state.counters["involuntary_switches"] = benchmark::Counter(involuntarySwitches);
    state.counters["involuntary_switches_per_s"] = benchmark::Counter(involuntarySwitches / elapsed);
    for (const ProcessUsage::Thread &thread : byName) {
        if (thread.voluntarySwitches > 0)
            state.counters["voluntary_by_" + thread.name.toStdString()] = benchmark::Counter(double(thread.voluntarySwitches));
    }
}
BENCHMARK(idleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
