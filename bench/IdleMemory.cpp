// Memory of the idle app on an X server and on a Wayland compositor, in one
// run: the app on a private X server (Xvfb), then on a headless sway (its
// panels the compositor's layer surfaces), each on a private session bus.
// Each is read once the notch rests closed (a bounded wait on pictures of
// the screen) and the app's resident memory has settled (two readings half
// a second apart agree, at most 15 s), from /proc/<pid>/smaps_rollup:
// x11_rss_kB and sway_rss_kB (resident memory), x11_private_dirty_kB and
// sway_private_dirty_kB (pages the app wrote that no other process shares:
// what the app itself costs the machine), and sway over X11 as rss_ratio
// and private_dirty_ratio.

#include "HeadlessSway.h"
#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QSize desktop(1280, 800);
const QSize closedNotch(190, 32);

struct Memory {
    qint64 residentKilobytes = 0;
    qint64 privateDirtyKilobytes = 0;
    bool operator==(const Memory &) const = default;
};

std::optional<Memory> memoryOf(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromLatin1(rollup.readAll());
    static const QRegularExpression resident(QStringLiteral("^Rss:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    static const QRegularExpression privateDirty(QStringLiteral("^Private_Dirty:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch rss = resident.match(text);
    const QRegularExpressionMatch dirty = privateDirty.match(text);
    if (!rss.hasMatch() || !dirty.hasMatch())
        return std::nullopt;
    return Memory{rss.captured(1).toLongLong(), dirty.captured(1).toLongLong()};
}

// The app's memory once two readings half a second apart agree (at most
// 15 s); none when it could not be read.
std::optional<Memory> settledMemory(qint64 pid)
{
    std::optional<Memory> previous;
    std::optional<Memory> current = memoryOf(pid);
    const QDeadlineTimer deadline(15000);
    while (current && current != previous && !deadline.hasExpired()) {
        QTest::qWait(500);
        previous = current;
        current = memoryOf(pid);
    }
    return current;
}

// The app's settled memory in the display `environment` names, once
// `closed` says the notch rests closed; an error when it did not get there.
std::optional<Memory> idleMemory(QuibProcess &quib, PrivateBus &bus, const std::function<bool()> &closed, std::string &error)
{
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        error = "the app did not start";
        return std::nullopt;
    }
    if (!closed()) {
        error = "the notch did not come to rest closed";
        return std::nullopt;
    }
    const std::optional<Memory> memory = settledMemory(app.processId());
    if (!memory)
        error = "could not read the app's smaps_rollup";
    return memory;
}

void report(benchmark::State &state, const std::string &prefix, const Memory &memory)
{
    state.counters[prefix + "rss_kB"] = benchmark::Counter(double(memory.residentKilobytes));
    state.counters[prefix + "private_dirty_kB"] = benchmark::Counter(double(memory.privateDirtyKilobytes));
}

void idleMemoryOnX11AndSway(benchmark::State &state)
{
    if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty()) {
        state.SkipWithError(("missing " + missing.join(QStringLiteral(", "))).toUtf8().constData());
        return;
    }
    std::optional<Memory> onX11;
    std::optional<Memory> onSway;
    std::string error;
    for (auto _ : state) {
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
            onX11 = idleMemory(quib, bus, [&] { return desktopClient.waitForNotch(closedNotch, 30000); }, error);
        }
        if (!onX11)
            break;
        HeadlessSway sway(desktop);
        PrivateBus bus;
        if (!bus.isRunning() || !sway.start()) {
            state.SkipWithError(("no headless sway or session bus: " + sway.log()).constData());
            return;
        }
        QuibProcess quib;
        // The app chooses the compositor's layer shell by itself.
        quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
        quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
        quib.environment().insert(QStringLiteral("DISPLAY"), sway.x11Display());
        onSway = idleMemory(
            quib, bus,
            [&] {
                return waitUntil(
                    [&] {
                        // The ears taper to a point along the top edge.
                        const QRect bounds = NotchDesktop::notchBoundsIn(sway.screenshot());
                        return bounds.top() == 0 && std::abs(bounds.height() - closedNotch.height()) <= 1 && bounds.width() <= closedNotch.width()
                            && bounds.width() >= closedNotch.width() - 6;
                    },
                    30000);
            },
            error);
    }
    if (!onX11 || !onSway) {
        state.SkipWithError(error.c_str());
        return;
    }
    report(state, "x11_", *onX11);
    report(state, "sway_", *onSway);
    state.counters["rss_ratio"] = benchmark::Counter(double(onSway->residentKilobytes) / double(onX11->residentKilobytes));
    state.counters["private_dirty_ratio"] = benchmark::Counter(double(onSway->privateDirtyKilobytes) / double(onX11->privateDirtyKilobytes));
}
BENCHMARK(idleMemoryOnX11AndSway)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
