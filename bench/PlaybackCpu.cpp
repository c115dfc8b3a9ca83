// CPU time of the running app while a song plays, in the three states that
// stay on screen for hours: the compact media strip, the open panel (the
// pointer resting on it) and the lock-screen player (a screen locker says
// the session is locked). The app runs on a private X server without a
// compositor and a private session bus, where the scripted MPRIS player
// plays a song with a title long enough to scroll and an artwork. After the
// state has settled, 30 s are measured:
// - cpu_percent: the app's CPU time (all threads) as a share of one core;
//   cpu_percent_<thread>: the same by thread name, for the threads alive at
//   the end; cpu_percent_ended_threads: what threads that ended in between
//   used (Qt's pooled threads end after 30 s without work);
// - wakeups_per_s: voluntary context switches of the live threads;
//   wakeups_per_s_<thread>: the same by thread name;
// - repaint_px_per_s, repaint_rects_per_s: the pixels and rectangles the
//   app's windows received from it, as the X server reports them (DAMAGE);
//   windows: how many of the app's windows were followed.
// The same runs on a headless sway, where the app's panels are the
// compositor's layer surfaces (compact strip and open panel: no lock-screen
// panel shows there), measure the CPU time and wake-ups alone: no repaints
// are counted there.

#include "DBusMockTemplate.h"
#include "DamageCounter.h"
#include "HeadlessSway.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "ProcessUsage.h"
#include "QuibProcess.h"
#include "ScriptedPlayer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

constexpr int settleSeconds = 5;
constexpr int measureSeconds = 30;
// How often the damage reports are read while measuring.
constexpr int damageReadMilliseconds = 250;
const QSize desktop(1280, 800);

enum class Setting { compactStrip, openPanel, lockScreenPlayer };

// A 600-pixel square artwork, as players hand out, written as a PNG file.
QString writeArtwork(const QString &folder)
{
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(220, 70, 40));
    gradient.setColorAt(1, QColor(40, 60, 200));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = folder + QStringLiteral("/artwork.png");
    return image.save(path) ? path : QString();
}

// A screen locker on the bus, as the desktop's own announces the lock.
bool lock(DBusMockTemplate &locker)
{
    return locker.start()
        && locker.call(locker.objectPath(), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
                       {QString(), QStringLiteral("ActiveChanged"), QStringLiteral("b"), QVariantList{true}});
}

// Starts `player` playing a song with a title long enough to scroll and an
// artwork kept in `folder`; false when it does not.
bool startPlaying(ScriptedPlayer &player, const QTemporaryDir &folder)
{
    const QString artwork = writeArtwork(folder.path());
    const QString metadata = QStringLiteral(R"({"title": "Uma canção de título longo o bastante para rolar pelo campo inteiro", )"
                                            R"("artist": ["Artista Convidado"], "length": 600000000, "trackid": "/t/1", "artUrl": "%1"})")
                                 .arg(QUrl::fromLocalFile(artwork).toString());
    return !artwork.isEmpty() && player.start(QStringLiteral("bench")) && player.run(QStringLiteral("metadata ") + metadata)
        && player.run(QStringLiteral("status Playing"));
}

// The app's CPU time and wake-ups over `span`, as the counters.
void reportUsage(benchmark::State &state, const UsageSpan &span)
{
    const double elapsed = span.seconds;
    const double cpu = span.after.cpuSeconds - span.before.cpuSeconds;
    state.counters["cpu_percent"] = benchmark::Counter(100 * cpu / elapsed);
    double liveCpu = 0;
    double wakeups = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span.before, span.after)) {
        liveCpu += thread.cpuSeconds;
        wakeups += double(thread.voluntarySwitches);
        if (thread.cpuSeconds > 0)
            state.counters["cpu_percent_" + counterName(thread.name)] = benchmark::Counter(100 * thread.cpuSeconds / elapsed);
        if (thread.voluntarySwitches > 0)
            state.counters["wakeups_per_s_" + counterName(thread.name)] = benchmark::Counter(double(thread.voluntarySwitches) / elapsed);
    }
    state.counters["cpu_percent_ended_threads"] = benchmark::Counter(std::max(0.0, 100 * (cpu - liveCpu) / elapsed));
    state.counters["wakeups_per_s"] = benchmark::Counter(wakeups / elapsed);
}

void playbackCpu(benchmark::State &state, Setting setting)
{
    PrivateDisplay display(desktop);
    PrivateBus bus;
    QTemporaryDir folder;
    if (!display.isRunning() || !bus.isRunning() || !folder.isValid()) {
        state.SkipWithError("no private X server, session bus or folder");
        return;
    }
    ScriptedPlayer player;
    if (!startPlaying(player, folder)) {
        state.SkipWithError("the scripted player did not start playing");
        return;
    }
    DBusMockTemplate locker{bus.address(), {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                            QStringLiteral("org.freedesktop.ScreenSaver")}};
    QuibProcess quib;
    quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    QThread::sleep(settleSeconds);
    switch (setting) {
    case Setting::compactStrip:
        // A playing song shows the strip by itself.
        break;
    case Setting::openPanel:
        // The pointer comes to rest on the notch, which opens and stays
        // open while it is there.
        display.movePointer(QPoint(desktop.width() / 2, 10));
        break;
    case Setting::lockScreenPlayer:
        if (!lock(locker)) {
            state.SkipWithError(locker.log().constData());
            return;
        }
        break;
    }
    QThread::sleep(settleSeconds);

    DamageCounter damage(display.name());
    if (!damage.isReady()) {
        state.SkipWithError("the X server does not report damage");
        return;
    }
    const int windows = damage.follow(app.processId());
    std::optional<UsageSpan> span;
    DamageCounter::Area repainted;
    for (auto _ : state) {
        damage.take();
        span = usageDuring(app.processId(), [&] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < measureSeconds * 1000) {
                QThread::msleep(damageReadMilliseconds);
                const DamageCounter::Area area = damage.take();
                repainted.rectangles += area.rectangles;
                repainted.pixels += area.pixels;
            }
        });
    }
    if (!span || !app.isRunning()) {
        state.SkipWithError("could not read the app's /proc entries");
        return;
    }
    reportUsage(state, *span);
    const double elapsed = span->seconds;
    state.counters["repaint_px_per_s"] = benchmark::Counter(double(repainted.pixels) / elapsed);
    state.counters["repaint_rects_per_s"] = benchmark::Counter(double(repainted.rectangles) / elapsed);
    state.counters["windows"] = benchmark::Counter(windows);
}

void playbackCpuOnSway(benchmark::State &state, Setting setting)
{
    if (const QStringList missing = HeadlessSway::missingPrograms(); !missing.isEmpty()) {
        state.SkipWithError(("missing " + missing.join(QStringLiteral(", "))).toUtf8().constData());
        return;
    }
    HeadlessSway sway(desktop);
    PrivateBus bus;
    QTemporaryDir folder;
    VirtualPointer pointer;
    if (!bus.isRunning() || !folder.isValid() || !sway.start() || !pointer.start(sway) || !pointer.move(QPoint(desktop.width() / 2, 600))) {
        state.SkipWithError(("no headless sway, session bus or folder: " + sway.log()).constData());
        return;
    }
    ScriptedPlayer player;
    if (!startPlaying(player, folder)) {
        state.SkipWithError("the scripted player did not start playing");
        return;
    }
    QuibProcess quib;
    // The app chooses the compositor's layer shell by itself.
    quib.environment().remove(QStringLiteral("QT_QPA_PLATFORM"));
    quib.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());
    quib.environment().insert(QStringLiteral("DISPLAY"), sway.x11Display());
    RunningQuib app(quib);
    if (!app.waitUntilReady(bus.connect(QStringLiteral("bench")))) {
        state.SkipWithError("the app did not start");
        return;
    }
    QThread::sleep(settleSeconds);
    if (setting == Setting::openPanel && !pointer.move(QPoint(desktop.width() / 2, 10))) {
        state.SkipWithError("the pointer did not move");
        return;
    }
    QThread::sleep(settleSeconds);
    std::optional<UsageSpan> span;
    for (auto _ : state)
        span = usageDuring(app.processId(), [] { QThread::sleep(measureSeconds); });
    if (!span || !app.isRunning()) {
        state.SkipWithError("could not read the app's /proc entries");
        return;
    }
    reportUsage(state, *span);
}

BENCHMARK_CAPTURE(playbackCpu, compactStrip, Setting::compactStrip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpu, openPanel, Setting::openPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpu, lockScreenPlayer, Setting::lockScreenPlayer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpuOnSway, compactStrip, Setting::compactStrip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpuOnSway, openPanel, Setting::openPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
