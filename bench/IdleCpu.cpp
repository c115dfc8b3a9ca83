// CPU time and wake-ups of the running app over 40 s in which nothing
// happens: the app on a private X server and a private session bus, no media,
// no alerts, measured once the notch rests closed (a bounded wait on
// pictures of the screen). Counters: cpu_ms and cpu_percent (all threads:
// their time on a CPU from schedstat, and what threads that ended in
// between used); main_wakeups_per_s, the voluntary context switches of the
// main thread (the thread whose id is the process's), each a sleep it was
// woken from; wakeups_per_s, the same of all live threads, and
// wakeups_per_s_<thread> by thread name, which says whose wake-ups they
// are; involuntary_switches_per_s, the times the app's threads were taken
// off a CPU.

#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "ProcessUsage.h"
#include "QuibProcess.h"
#include "UsageCounters.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int idleSeconds = 40;
const QSize desktop(1280, 800);

void idleCpu(benchmark::State &state)
{
    PrivateDisplay display(desktop);
    PrivateBus bus;
    if (!display.isRunning() || !bus.isRunning()) {
        state.SkipWithError("no private X server or session bus");
        return;
    }
    // A white desktop, against which the notch shows.
    NotchDesktop desktopClient(display.name(), desktop);
    QuibProcess quib;
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    // The private display has no top panel: the simulated notch, closed.
    if (!desktopClient.waitForNotch(QSize(190, 32), 30000)) {
        state.SkipWithError("the notch did not come to rest closed");
        return;
    }

    std::optional<UsageSpan> span;
    for (auto _ : state)
        span = usageDuring(app.processId(), [] { QThread::sleep(idleSeconds); });
    if (!span || !app.isRunning()) {
        state.SkipWithError("could not read the app's /proc entries");
        return;
    }
    const Usage usage = reportUsage(state, *span, std::string(), ThreadCounters::byName);
    state.counters["cpu_ms"] = benchmark::Counter(10 * usage.cpuPercent * span->seconds);
    double involuntarySwitches = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span->before, span->after))
        involuntarySwitches += double(thread.involuntarySwitches);
    state.counters["involuntary_switches_per_s"] = benchmark::Counter(involuntarySwitches / span->seconds);
}
BENCHMARK(idleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
