// Memory of the idle app on an X server and on a Wayland compositor, in one
// run: the app on a private X server (Xvfb), then on a headless sway (its
// panels the compositor's layer surfaces), each on a private session bus.
// Each is read once the notch rests closed (a bounded wait on pictures of
// the screen) and the app's resident memory has settled (two readings half
// a second apart agree, at most 15 s), from /proc/<pid>/smaps_rollup:
// x11_rss_kB and sway_rss_kB (resident memory), x11_private_dirty_kB and
// sway_private_dirty_kB (pages the app wrote that no other process shares:
// what the app itself costs the machine), and sway over X11 as rss_ratio
// and private_dirty_ratio. Beside the app on each, the toolkit's floor for
// an idle app, quib-waveform-reference --still (a bare widget shown and
// waiting), read the same way once its window shows: <where>_reference_...,
// the app's over the floor's as <where>_rss_to_reference and
// <where>_private_dirty_to_reference, and the floor's sway over X11 as
// reference_rss_ratio.

#include "DamageCounter.h"
#include "HeadlessSway.h"
#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "QuibProcess.h"
#include "Wait.h"
#include "WaveformFloor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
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

// A process's memory once two readings half a second apart agree (at most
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

struct Measured {
    Memory app;
    Memory floor;
};

// Where the app and the floor run: what their processes get, and the waits
// (bounded) for the notch to rest closed and for the floor's window to show.
struct Desktop {
    QProcessEnvironment floorEnvironment;
    std::function<bool()> notchClosed;
    std::function<bool(qint64 floor)> floorShown;
};

// The app's and the floor's settled memory on `desktop`; none, with the
// reason in `error`, when they did not get there.
std::optional<Measured> idleMemory(QuibProcess &quib, PrivateBus &bus, const Desktop &desktop, std::string &error)
{
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        error = "the app did not start";
        return std::nullopt;
    }
    if (!desktop.notchClosed()) {
        error = "the notch did not come to rest closed";
        return std::nullopt;
    }
    WaveformFloor floor(desktop.floorEnvironment, WaveformFloor::Motion::still);
    if (!desktop.floorShown(floor.processId())) {
        error = "the floor's window did not show";
        return std::nullopt;
    }
    const std::optional<Memory> own = settledMemory(app.processId());
    const std::optional<Memory> reference = settledMemory(floor.processId());
    if (!own || !reference) {
        error = "could not read the app's or the floor's smaps_rollup";
        return std::nullopt;
    }
    return Measured{*own, *reference};
}

void report(benchmark::State &state, const std::string &prefix, const Measured &measured)
{
    state.counters[prefix + "rss_kB"] = benchmark::Counter(double(measured.app.residentKilobytes));
    state.counters[prefix + "private_dirty_kB"] = benchmark::Counter(double(measured.app.privateDirtyKilobytes));
    state.counters[prefix + "reference_rss_kB"] = benchmark::Counter(double(measured.floor.residentKilobytes));
    state.counters[prefix + "reference_private_dirty_kB"] = benchmark::Counter(double(measured.floor.privateDirtyKilobytes));
    state.counters[prefix + "rss_to_reference"] = benchmark::Counter(double(measured.app.residentKilobytes) / double(measured.floor.residentKilobytes));
    state.counters[prefix + "private_dirty_to_reference"] =
        benchmark::Counter(double(measured.app.privateDirtyKilobytes) / double(measured.floor.privateDirtyKilobytes));
}

void idleMemoryOnX11AndSway(benchmark::State &state)
{
    if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty()) {
        state.SkipWithError(("missing " + missing.join(QStringLiteral(", "))).toUtf8().constData());
        return;
    }
    std::optional<Measured> onX11;
    std::optional<Measured> onSway;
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
            DamageCounter floorWindows(display.name());
            QuibProcess quib;
            quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
            onX11 = idleMemory(quib, bus,
                               {quib.environment(), [&] { return desktopClient.waitForNotch(closedNotch, 30000); },
                                [&](qint64 floor) { return waitUntil([&] { return floorWindows.follow(floor) > 0; }, 30000); }},
                               error);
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
        QProcessEnvironment onWayland = quib.environment();
        onWayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        const auto notchClosed = [&] {
            return waitUntil(
                [&] {
                    // The ears taper to a point along the top edge.
                    const QRect bounds = NotchDesktop::notchBoundsIn(sway.screenshot());
                    return bounds.top() == 0 && std::abs(bounds.height() - closedNotch.height()) <= 1 && bounds.width() <= closedNotch.width()
                        && bounds.width() >= closedNotch.width() - 6;
                },
                30000);
        };
        const auto floorShown = [&](qint64 floor) {
            return waitUntil([&] { return sway.showsWindowOf(floor); }, 30000);
        };
        onSway = idleMemory(quib, bus, {onWayland, notchClosed, floorShown}, error);
    }
    if (!onX11 || !onSway) {
        state.SkipWithError(error.c_str());
        return;
    }
    report(state, "x11_", *onX11);
    report(state, "sway_", *onSway);
    state.counters["rss_ratio"] = benchmark::Counter(double(onSway->app.residentKilobytes) / double(onX11->app.residentKilobytes));
    state.counters["private_dirty_ratio"] =
        benchmark::Counter(double(onSway->app.privateDirtyKilobytes) / double(onX11->app.privateDirtyKilobytes));
    state.counters["reference_rss_ratio"] = benchmark::Counter(double(onSway->floor.residentKilobytes) / double(onX11->floor.residentKilobytes));
}
BENCHMARK(idleMemoryOnX11AndSway)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
