// What the running app costs while a song plays, in the states that stay on
// screen for a while: the compact media strip, the open panel (the pointer
// resting on it), the song peek (the taller strip that shows a new song's
// title; kept up by the app's diagnostic peek, renewed every 2 s, each
// renewal a signal on the bus that wakes the main thread once) and the
// lock-screen player (a screen locker says the session is locked). Each case
// runs the app and, beside it on the same display over the same span, the
// toolkit's floor: quib-waveform-reference (bench/reference), a bare widget
// that paints the waveform's five bars at the app's 60 frames a second.
//
// Where: a private X server without a compositor; the same with picom
// (xrender) composing, checked to redirect the screen's windows; a headless
// sway, where the app's panels are the compositor's layer surfaces, with one
// output and, for the compact strip, three (a panel on each). The app runs
// on a private session bus, where the scripted MPRIS player plays a song
// with a title long enough to scroll and an artwork. Before measuring, each
// case waits (bounded) for the floor's window and for the notch to rest in
// the state (two pictures in a row show it at that state's size) and for
// the app to finish starting (startUpMilliseconds), then measures 15 s.
//
// Counters:
// - cpu_percent: the app's CPU time (all threads, their time on a CPU from
//   schedstat, and what threads that ended in between used) as a share of
//   one core; cpu_percent_<thread>, cpu_percent_ended_threads: the same by
//   thread; cpu_us_per_frame: for each frame of the 60 a second, in
//   microseconds;
// - main_wakeups_per_s: voluntary context switches of the main thread (the
//   thread whose id is the process's): each one a sleep the thread was
//   woken from; wakeups_per_s: the same of all live threads;
//   wakeups_per_s_<thread>: by thread name;
// - reference_...: the same of the floor; ratio_to_reference (CPU),
//   wakeups_ratio and main_wakeups_ratio: the app's over the floor's, the
//   figures that compare across machines and loads;
// - on X11: repaint_px_per_s, repaint_rects_per_s: the pixels and
//   rectangles the app's windows (panels and their overlay child windows)
//   received, as the server's DAMAGE reports count them; windows: the
//   app's top-level windows followed;
// - frames_per_s and reference_frames_per_s: the frames each process
//   delivered. On X11 the frames its windows received: groups of the
//   server's damage reports on them whose gaps on the server's clock are
//   under half a frame (8 ms, FrameGap.h: what one pass of a frame sends
//   comes within a millisecond, and two frames that close would show on the
//   same refresh). On sway the frames it sent: groups of its surfaces'
//   commits with the same gaps, counted inside each process by
//   quib-commit-counter (bench/tools), preloaded into both, since sway
//   reports no client's frames (what sway then presents of them is not
//   counted: it may drop a frame that a newer one replaces before a
//   refresh); commits_per_s and reference_commits_per_s count the commits
//   themselves;
// - missed_percent and reference_missed_percent: the share of the frames of
//   the animations' grid in the span that were not delivered (none when
//   more were). The grid is the one both the app and the floor tick on: a
//   frame every 1/60 s rounded up to whole milliseconds of the toolkit's
//   timers (Scheduler::millisecondsFor), 17 ms, 58.8 frames a second;
//   counted against 60 a second, 2 % would show as missed where none is;
//   frames_ratio: the app's frames over the floor's. In the compact strip
//   the waveform is the only thing that moves, so its frames are the
//   waveform's.
//
// Under load: the compact strip again, on X11 and on sway, with every core
// kept busy by a spinning shell of its own (started once the state has
// settled, killed after).

#include "BusyCores.h"
#include "DBusMockTemplate.h"
#include "DamageCounter.h"
#include "HeadlessSway.h"
#include "NotchDesktop.h"
#include "PlayingSong.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "QuibProcess.h"
#include "ScriptedPlayer.h"
#include "SurfaceCommits.h"
#include "UsageCounters.h"
#include "Wait.h"
#include "WaveformFloor.h"

#include "Support/Scheduler.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

namespace {

constexpr int measureSeconds = 15;
// How often the damage reports are read while measuring.
constexpr int readMilliseconds = 250;
// Within the peek's 4.5 s, with room for a loaded machine.
constexpr int peekRenewMilliseconds = 2000;
// Long enough for a start and a morph on a loaded machine.
constexpr int stateMilliseconds = 30000;
const QSize desktop(1280, 800);

enum class Setting { compactStrip, openPanel, songPeek, lockScreenPlayer };
enum class Compositing { none, picom };
enum class Load { none, busyCores };

// The private displays have no top panel: the simulated notch is 190 × 32.
constexpr int notchWidth = 190;
constexpr int notchHeight = 32;

// Whether the dark shape hung from the top edge is the notch in `setting`:
// the compact strip adds wings to the notch's width; the peek is 90 wider
// and 26 taller than the notch; the open panel 490 × 182, its wide ears
// tapering by up to 10. The lock-screen player is a window of its own:
// whatever the notch shows then.
bool showsState(Setting setting, const QRect &bounds)
{
    if (setting == Setting::lockScreenPlayer)
        return true;
    if (bounds.top() != 0)
        return false;
    const auto sized = [&](int width, int height, int taper) {
        return std::abs(bounds.height() - height) <= 1 && bounds.width() <= width && bounds.width() >= width - taper;
    };
    switch (setting) {
    case Setting::compactStrip:
        return std::abs(bounds.height() - notchHeight) <= 1 && bounds.width() > notchWidth + 20;
    case Setting::songPeek:
        return sized(notchWidth + 90, notchHeight + 26, 6);
    case Setting::openPanel:
        return sized(490, notchHeight + 150, 10);
    case Setting::lockScreenPlayer:
        break;
    }
    return false;
}

// Waits (bounded) until two pictures in a row show the notch resting in
// `setting`: the morph into it has ended. The bounds seen last go to `last`.
bool waitForState(Setting setting, const std::function<QImage()> &screenshot, QRect &last)
{
    std::optional<QRect> previous;
    return waitUntil(
        [&] {
            last = NotchDesktop::notchBoundsIn(screenshot());
            const bool resting = previous == last && showsState(setting, last);
            previous = last;
            return resting;
        },
        stateMilliseconds);
}

std::string notAtRest(const QRect &last)
{
    return "the notch did not come to rest in the state; last seen " + std::to_string(last.width()) + "x" + std::to_string(last.height());
}

// A word of the app's debug channel, sent as a developer does.
bool sendDebugCommand(const QString &word)
{
    QProcess dbusSend;
    dbusSend.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/com/brenvask/Quib"),
                                                 QStringLiteral("com.brenvask.Quib.debug"), QStringLiteral("string:") + word,
                                                 QStringLiteral("dict:string:string:")});
    return waitForEnd(dbusSend, 10000) && dbusSend.exitCode() == 0;
}

// A screen locker on the bus, as the desktop's own announces the lock.
bool lock(DBusMockTemplate &locker)
{
    return locker.start()
        && locker.call(locker.objectPath(), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
                       {QString(), QStringLiteral("ActiveChanged"), QStringLiteral("b"), QVariantList{true}});
}

// Runs `read` every quarter of a second over the span measured (or
// `milliseconds`); the peek, when it is measured, is renewed before its 4.5 s
// run out. Whether every renewal was sent.
bool measureSpan(Setting setting, const std::function<void()> &read, int milliseconds = measureSeconds * 1000)
{
    bool renewed = true;
    QElapsedTimer clock;
    clock.start();
    qint64 lastRenewal = 0;
    while (clock.elapsed() < milliseconds) {
        QThread::msleep(readMilliseconds);
        read();
        if (setting == Setting::songPeek && clock.elapsed() - lastRenewal >= peekRenewMilliseconds) {
            renewed = sendDebugCommand(QStringLiteral("demo-peek")) && renewed;
            lastRenewal = clock.elapsed();
        }
    }
    return renewed;
}

// What brings the app into `setting` once the song plays and the notch
// shows its strip; an error, empty when it went.
std::string enter(Setting setting, const std::function<bool()> &restPointerOnNotch, DBusMockTemplate *locker)
{
    switch (setting) {
    case Setting::compactStrip:
        // A playing song shows the strip by itself.
        return {};
    case Setting::openPanel:
        // The notch opens and stays open while the pointer rests on it.
        return restPointerOnNotch() ? std::string() : "the pointer did not move";
    case Setting::songPeek:
        return sendDebugCommand(QStringLiteral("demo-peek")) ? std::string() : "the peek's debug command was not sent";
    case Setting::lockScreenPlayer:
        return locker && lock(*locker) ? std::string() : "the screen locker did not announce the lock";
    }
    return {};
}

// The app's and the floor's figures, and the CPU time of each frame of the
// animations' 60 a second.
void reportAnimations(benchmark::State &state, const UsageSpan &app, const UsageSpan &floor)
{
    const auto [own, reference] = reportAgainstFloor(state, app, floor);
    state.counters["cpu_us_per_frame"] = benchmark::Counter(1e4 * own.cpuPercent / Scheduler::framesPerSecond);
    state.counters["reference_cpu_us_per_frame"] = benchmark::Counter(1e4 * reference.cpuPercent / Scheduler::framesPerSecond);
}

// The app's frames and the floor's against the frames of the animations'
// grid in the span.
void reportFrames(benchmark::State &state, qint64 appFrames, qint64 floorFrames, double seconds)
{
    const double expected = 1000 * seconds / double(Scheduler::millisecondsFor(1 / Scheduler::framesPerSecond));
    const auto missed = [&](qint64 frames) { return 100 * std::max(0.0, 1 - double(frames) / expected); };
    state.counters["frames_per_s"] = benchmark::Counter(double(appFrames) / seconds);
    state.counters["reference_frames_per_s"] = benchmark::Counter(double(floorFrames) / seconds);
    state.counters["missed_percent"] = benchmark::Counter(missed(appFrames));
    state.counters["reference_missed_percent"] = benchmark::Counter(missed(floorFrames));
    if (floorFrames > 0)
        state.counters["frames_ratio"] = benchmark::Counter(double(appFrames) / double(floorFrames));
}

void playbackCpu(benchmark::State &state, Setting setting, Compositing compositing, Load load)
{
    PrivateDisplay display(desktop);
    PrivateBus bus;
    QTemporaryDir folder;
    if (!display.isRunning() || !bus.isRunning() || !folder.isValid()) {
        state.SkipWithError("no private X server, session bus or folder");
        return;
    }
    // A white desktop, against which the notch's shape shows.
    NotchDesktop desktopClient(display.name(), desktop);
    Compositor compositor(display.name());
    if (compositing == Compositing::picom && !compositor.start()) {
        state.SkipWithError("picom did not take the display's compositing selection");
        return;
    }
    ScriptedPlayer player;
    if (!startPlaying(player, folder.path())) {
        state.SkipWithError("the scripted player did not start playing");
        return;
    }
    DBusMockTemplate locker{bus.address(), {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                            QStringLiteral("org.freedesktop.ScreenSaver")}};
    QuibProcess quib;
    if (setting == Setting::songPeek)
        quib.writeDefaults(QByteArray("{\"debugHooks\": true}"));
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    WaveformFloor floor(quib.environment());
    DamageCounter appDamage(display.name());
    DamageCounter floorDamage(display.name());
    if (!appDamage.isReady() || !floorDamage.isReady()) {
        state.SkipWithError("the X server does not report damage");
        return;
    }
    if (!waitUntil([&] { return floorDamage.follow(floor.processId()) > 0; }, stateMilliseconds)) {
        state.SkipWithError("the floor's window did not show");
        return;
    }
    QRect last;
    if (!waitForState(Setting::compactStrip, [&] { return desktopClient.screenshot(); }, last)) {
        state.SkipWithError(notAtRest(last).c_str());
        return;
    }
    const int stripWindows = appDamage.follow(app.processId());
    const std::string failed = enter(
        setting,
        [&] {
            display.movePointer(QPoint(desktop.width() / 2, 10));
            return true;
        },
        &locker);
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    // The lock-screen player is a window of its own, which shows over the
    // desktop while the notch stays a strip.
    if (setting == Setting::lockScreenPlayer && !waitUntil([&] { return appDamage.follow(app.processId()) > stripWindows; }, stateMilliseconds)) {
        state.SkipWithError("the lock-screen player's window did not show");
        return;
    }
    if (!waitForState(setting, [&] { return desktopClient.screenshot(); }, last)) {
        state.SkipWithError(notAtRest(last).c_str());
        return;
    }
    const int windows = appDamage.follow(app.processId());
    if (compositing == Compositing::picom && !compositor.redirectsWindows()) {
        state.SkipWithError("picom does not redirect the screen's windows");
        return;
    }

    if (!measureSpan(setting, [] {}, startUpMilliseconds)) {
        state.SkipWithError("the peek could not be renewed while the app finished starting");
        return;
    }
    std::optional<BusyCores> busy;
    if (load == Load::busyCores)
        busy.emplace();
    std::optional<std::pair<UsageSpan, UsageSpan>> spans;
    DamageCounter::Area repainted;
    qint64 floorFrames = 0;
    bool renewed = true;
    for (auto _ : state) {
        appDamage.take();
        floorDamage.take();
        spans = usageOfBoth(app.processId(), floor.processId(), [&] {
            renewed = measureSpan(setting, [&] {
                const DamageCounter::Area area = appDamage.take();
                repainted.rectangles += area.rectangles;
                repainted.pixels += area.pixels;
                repainted.frames += area.frames;
                floorFrames += floorDamage.take().frames;
            });
        });
    }
    if (!spans || !app.isRunning() || !floor.isRunning() || (busy && !busy->areSpinning())) {
        state.SkipWithError("the app, the floor or a busy core ended while measured, or their /proc entries could not be read");
        return;
    }
    if (!renewed) {
        state.SkipWithError("a renewal of the peek was not sent");
        return;
    }
    reportAnimations(state, spans->first, spans->second);
    const double elapsed = spans->first.seconds;
    state.counters["repaint_px_per_s"] = benchmark::Counter(double(repainted.pixels) / elapsed);
    state.counters["repaint_rects_per_s"] = benchmark::Counter(double(repainted.rectangles) / elapsed);
    state.counters["windows"] = benchmark::Counter(windows);
    reportFrames(state, repainted.frames, floorFrames, elapsed);
}

void playbackCpuOnSway(benchmark::State &state, Setting setting, int outputs, Load load)
{
    if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty()) {
        state.SkipWithError(("missing " + missing.join(QStringLiteral(", "))).toUtf8().constData());
        return;
    }
    HeadlessSway sway(desktop);
    PrivateBus bus;
    QTemporaryDir folder;
    VirtualPointer pointer;
    if (!bus.isRunning() || !folder.isValid() || !sway.start() || !sway.startPointer(pointer) || !pointer.move(QPoint(desktop.width() / 2, 600))) {
        state.SkipWithError(("no headless sway, session bus or folder: " + sway.log()).constData());
        return;
    }
    // The outputs side by side, each with a panel of the app's.
    for (int output = 1; output < outputs; ++output) {
        if (sway.addOutput(QPoint(output * desktop.width(), 0)).isEmpty()) {
            state.SkipWithError(("sway did not add an output: " + sway.log()).constData());
            return;
        }
    }
    ScriptedPlayer player;
    if (!startPlaying(player, folder.path())) {
        state.SkipWithError("the scripted player did not start playing");
        return;
    }
    SurfaceCommits appCommits;
    SurfaceCommits floorCommits;
    if (!appCommits.isReady() || !floorCommits.isReady()) {
        state.SkipWithError("could not make the commit counters' records");
        return;
    }
    QuibProcess quib;
    if (setting == Setting::songPeek)
        quib.writeDefaults(QByteArray("{\"debugHooks\": true}"));
    appCommits.addTo(quib.environment());
    // The app chooses the compositor's layer shell by itself.
    quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
    quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
    quib.environment().insert(QStringLiteral("DISPLAY"), sway.x11Display());
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    QProcessEnvironment onSway = quib.environment();
    onSway.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    floorCommits.addTo(onSway);
    WaveformFloor floor(onSway);
    if (!waitUntil([&] { return sway.showsWindowOf(floor.processId()); }, stateMilliseconds)) {
        state.SkipWithError("the floor's window did not show");
        return;
    }
    // sway floats a window of a fixed size at the output's centre: away from
    // the top part, where the notch is looked for, as on X11.
    if (!sway.command({QStringLiteral("[pid=%1]").arg(floor.processId()), QStringLiteral("move"), QStringLiteral("absolute"), QStringLiteral("position"),
                       QStringLiteral("40"), QStringLiteral("600")})) {
        state.SkipWithError("sway did not move the floor's window");
        return;
    }
    QRect last;
    if (!waitForState(Setting::compactStrip, [&] { return sway.screenshot(); }, last)) {
        state.SkipWithError(notAtRest(last).c_str());
        return;
    }
    const std::string failed = enter(setting, [&] { return pointer.move(QPoint(desktop.width() / 2, 10)); }, nullptr);
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    if (!waitForState(setting, [&] { return sway.screenshot(); }, last)) {
        state.SkipWithError(notAtRest(last).c_str());
        return;
    }

    if (!measureSpan(setting, [] {}, startUpMilliseconds)) {
        state.SkipWithError("the peek could not be renewed while the app finished starting");
        return;
    }
    std::optional<BusyCores> busy;
    if (load == Load::busyCores)
        busy.emplace();
    std::optional<std::pair<UsageSpan, UsageSpan>> spans;
    bool renewed = true;
    const qint64 appFrames = appCommits.frames();
    const qint64 appCommitCount = appCommits.commits();
    const qint64 floorFrames = floorCommits.frames();
    const qint64 floorCommitCount = floorCommits.commits();
    for (auto _ : state)
        spans = usageOfBoth(app.processId(), floor.processId(), [&] { renewed = measureSpan(setting, [] {}); });
    if (!spans || !app.isRunning() || !floor.isRunning() || (busy && !busy->areSpinning())) {
        state.SkipWithError("the app, the floor or a busy core ended while measured, or their /proc entries could not be read");
        return;
    }
    if (!renewed) {
        state.SkipWithError("a renewal of the peek was not sent");
        return;
    }
    if (appCommitCount == 0 || floorCommitCount == 0) {
        state.SkipWithError("the commit counter counted nothing: the app or the floor did not load it");
        return;
    }
    reportAnimations(state, spans->first, spans->second);
    const double elapsed = spans->first.seconds;
    reportFrames(state, appCommits.frames() - appFrames, floorCommits.frames() - floorFrames, elapsed);
    state.counters["commits_per_s"] = benchmark::Counter(double(appCommits.commits() - appCommitCount) / elapsed);
    state.counters["reference_commits_per_s"] = benchmark::Counter(double(floorCommits.commits() - floorCommitCount) / elapsed);
    state.counters["outputs"] = benchmark::Counter(outputs);
}

#define QUIB_PLAYBACK_CASE(function, name, ...) \
    BENCHMARK_CAPTURE(function, name, __VA_ARGS__)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()

QUIB_PLAYBACK_CASE(playbackCpu, compactStrip, Setting::compactStrip, Compositing::none, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, openPanel, Setting::openPanel, Compositing::none, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, songPeek, Setting::songPeek, Compositing::none, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, lockScreenPlayer, Setting::lockScreenPlayer, Compositing::none, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, compactStripComposited, Setting::compactStrip, Compositing::picom, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, openPanelComposited, Setting::openPanel, Compositing::picom, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, songPeekComposited, Setting::songPeek, Compositing::picom, Load::none);
QUIB_PLAYBACK_CASE(playbackCpu, compactStripUnderLoad, Setting::compactStrip, Compositing::none, Load::busyCores);
QUIB_PLAYBACK_CASE(playbackCpuOnSway, compactStrip, Setting::compactStrip, 1, Load::none);
QUIB_PLAYBACK_CASE(playbackCpuOnSway, compactStripThreeOutputs, Setting::compactStrip, 3, Load::none);
QUIB_PLAYBACK_CASE(playbackCpuOnSway, openPanel, Setting::openPanel, 1, Load::none);
QUIB_PLAYBACK_CASE(playbackCpuOnSway, songPeek, Setting::songPeek, 1, Load::none);
QUIB_PLAYBACK_CASE(playbackCpuOnSway, compactStripUnderLoad, Setting::compactStrip, 1, Load::busyCores);

} // namespace
