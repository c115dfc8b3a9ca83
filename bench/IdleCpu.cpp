// CPU time and wake-ups of the running app over 40 s in which nothing
// happens: the app on a private X server and a private session bus, no media,
// no alerts, measured once the notch rests closed (a bounded wait on
// pictures of the screen) and the app has finished starting. Beside it over the same span on the same display,
// the toolkit's floor for an idle app: quib-waveform-reference --still, a
// bare widget shown and waiting. Counters: cpu_ms and cpu_percent (all
// threads: their time on a CPU from schedstat, and what threads that ended
// in between used); main_wakeups_per_s, the voluntary context switches of
// the main thread (the thread whose id is the process's), each a sleep it
// was woken from; wakeups_per_s, the same of all live threads, and
// wakeups_per_s_<thread> by thread name, which says whose wake-ups they
// are; involuntary_switches_per_s, the times the app's threads were taken
// off a CPU; reference_... the floor's, and the ratios ratio_to_reference
// (CPU), wakeups_ratio and main_wakeups_ratio (none where the floor had
// none).

#include "DamageCounter.h"
#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "ProcessUsage.h"
#include "QuibProcess.h"
#include "UsageCounters.h"
#include "Wait.h"
#include "WaveformFloor.h"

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

    WaveformFloor floor(quib.environment(), WaveformFloor::Motion::still);
    DamageCounter floorWindows(display.name());
    if (!waitUntil([&] { return floorWindows.follow(floor.processId()) > 0; }, 30000)) {
        state.SkipWithError("the floor's window did not show");
        return;
    }

    QThread::msleep(startUpMilliseconds);
    std::optional<std::pair<UsageSpan, UsageSpan>> spans;
    for (auto _ : state)
        spans = usageOfBoth(app.processId(), floor.processId(), [] { QThread::sleep(idleSeconds); });
    if (!spans || !app.isRunning() || !floor.isRunning()) {
        state.SkipWithError("the app or the floor ended, or their /proc entries could not be read");
        return;
    }
    const UsageSpan &span = spans->first;
    reportAgainstFloor(state, span, spans->second);
    state.counters["cpu_ms"] = benchmark::Counter(1000 * cpuSecondsBetween(span.before, span.after));
    double involuntarySwitches = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span.before, span.after))
        involuntarySwitches += double(thread.involuntarySwitches);
    state.counters["involuntary_switches_per_s"] = benchmark::Counter(involuntarySwitches / span.seconds);
}
BENCHMARK(idleCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
