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
//   windows: how many of the app's windows were followed;
// - cpu_us_per_frame: the app's CPU time for each frame of the animations'
//   rate (60 a second), in microseconds;
// - reference_cpu_percent, reference_cpu_us_per_frame,
//   reference_wakeups_per_s, reference_wakeups_per_s_<thread>: the same of
//   the toolkit's floor, measured over the same span on the same display:
//   quib-waveform-reference, a bare widget that paints the waveform's five
//   bars at the same rate;
//   ratio_to_reference: cpu_percent over reference_cpu_percent, the figure
//   that compares across machines.
// The same runs on a headless sway, where the app's panels are the
// compositor's layer surfaces (compact strip and open panel: no lock-screen
// panel shows there), measure the CPU time and wake-ups alone (the
// reference there is a window of the compositor's): no repaints are
// counted there.

#include "DBusMockTemplate.h"
#include "DamageCounter.h"
#include "HeadlessSway.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "ProcessUsage.h"
#include "QuibProcess.h"
#include "ScriptedPlayer.h"

#include "Support/Scheduler.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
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

// The toolkit's floor, run beside the app until destroyed: a bare widget
// animating the waveform's bars, on the display `environment` names.
class Reference {
public:
    explicit Reference(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib-waveform-reference"), {});
        m_process.waitForStarted();
    }
    ~Reference()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};

struct Usage {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
};

// A process's CPU time and wake-ups over `span`, as the counters named
// with `prefix`.
Usage reportUsage(benchmark::State &state, const UsageSpan &span, const std::string &prefix)
{
    const double elapsed = span.seconds;
    const double cpu = span.after.cpuSeconds - span.before.cpuSeconds;
    state.counters[prefix + "cpu_percent"] = benchmark::Counter(100 * cpu / elapsed);
    state.counters[prefix + "cpu_us_per_frame"] = benchmark::Counter(1e6 * cpu / (elapsed * Scheduler::framesPerSecond));
    double liveCpu = 0;
    double wakeups = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(span.before, span.after)) {
        liveCpu += thread.cpuSeconds;
        wakeups += double(thread.voluntarySwitches);
        if (prefix.empty() && thread.cpuSeconds > 0)
            state.counters["cpu_percent_" + counterName(thread.name)] = benchmark::Counter(100 * thread.cpuSeconds / elapsed);
        // Under the prefix: the reference's threads bear the toolkit's names
        // too (its QXcbEventQueue wakes at every frame it draws), and would
        // stand in for the app's.
        if (thread.voluntarySwitches > 0)
            state.counters[prefix + "wakeups_per_s_" + counterName(thread.name)] = benchmark::Counter(double(thread.voluntarySwitches) / elapsed);
    }
    if (prefix.empty())
        state.counters["cpu_percent_ended_threads"] = benchmark::Counter(std::max(0.0, 100 * (cpu - liveCpu) / elapsed));
    state.counters[prefix + "wakeups_per_s"] = benchmark::Counter(wakeups / elapsed);
    return Usage{100 * cpu / elapsed, wakeups / elapsed};
}

// The app's and the reference's use over the same span, and their ratio.
void reportUsage(benchmark::State &state, const UsageSpan &app, const UsageSpan &reference)
{
    const Usage own = reportUsage(state, app, std::string());
    const Usage floor = reportUsage(state, reference, "reference_");
    if (floor.cpuPercent > 0)
        state.counters["ratio_to_reference"] = benchmark::Counter(own.cpuPercent / floor.cpuPercent);
}

// The app's and the reference's use while `work` runs; none when either
// could not be read.
std::optional<std::pair<UsageSpan, UsageSpan>> usageOfBoth(qint64 app, qint64 reference, const std::function<void()> &work)
{
    std::optional<UsageSpan> inner;
    const std::optional<UsageSpan> outer = usageDuring(app, [&] { inner = usageDuring(reference, work); });
    if (!outer || !inner)
        return std::nullopt;
    return std::pair{*outer, *inner};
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
    Reference reference(quib.environment());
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
    std::optional<std::pair<UsageSpan, UsageSpan>> spans;
    DamageCounter::Area repainted;
    for (auto _ : state) {
        damage.take();
        spans = usageOfBoth(app.processId(), reference.processId(), [&] {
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
    if (!spans || !app.isRunning() || !reference.isRunning()) {
        state.SkipWithError("could not read the app's or the reference's /proc entries");
        return;
    }
    reportUsage(state, spans->first, spans->second);
    const double elapsed = spans->first.seconds;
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
    if (!bus.isRunning() || !folder.isValid() || !sway.start() || !sway.startPointer(pointer) || !pointer.move(QPoint(desktop.width() / 2, 600))) {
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
    QProcessEnvironment onSway = quib.environment();
    onSway.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    Reference reference(onSway);
    QThread::sleep(settleSeconds);
    if (setting == Setting::openPanel && !pointer.move(QPoint(desktop.width() / 2, 10))) {
        state.SkipWithError("the pointer did not move");
        return;
    }
    QThread::sleep(settleSeconds);
    std::optional<std::pair<UsageSpan, UsageSpan>> spans;
    for (auto _ : state)
        spans = usageOfBoth(app.processId(), reference.processId(), [] { QThread::sleep(measureSeconds); });
    if (!spans || !app.isRunning() || !reference.isRunning()) {
        state.SkipWithError("could not read the app's or the reference's /proc entries");
        return;
    }
    reportUsage(state, spans->first, spans->second);
}

BENCHMARK_CAPTURE(playbackCpu, compactStrip, Setting::compactStrip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpu, openPanel, Setting::openPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpu, lockScreenPlayer, Setting::lockScreenPlayer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpuOnSway, compactStrip, Setting::compactStrip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(playbackCpuOnSway, openPanel, Setting::openPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
