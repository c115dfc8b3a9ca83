// A panel's overlay in a Wayland session whose compositor offers the layer
// shell (a headless sway, seen through grim), driven by a program of its own
// (quib-overlay-probe): a pass of frames handed at once shows each frame at
// its time and not before, in order, its last frame staying; a pass replaced
// shows none of the frames it lost, and hiding drops every frame kept;
// while frames run the probe's main thread sleeps but for the passes and a
// few wake-ups of the toolkit's reader; a compositor that stops answering
// holds neither the main thread nor the end.

#include "LineProcess.h"
#include "QuibProcess.h"
#include "Support/Scheduler.h"
#include "SwayDesktopTest.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The monotonic clock in milliseconds, as the probe's frames are timed.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frame `index` of a pass from `start`, as the probe times it.
qint64 frameTime(qint64 start, int index)
{
    return Scheduler::frameAt(MonotonicTime::fromMSecs(start), index).toMSecs();
}

// The process at the other end of the Wayland socket `path`: the
// compositor itself, whoever started it.
std::optional<pid_t> compositorProcess(const QString &path)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    if (socket < 0 || name.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::copy(name.begin(), name.end(), address.sun_path);
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool found = ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    close(socket);
    return found ? std::optional<pid_t>(peer.pid) : std::nullopt;
}

// How often `thread` of `process` has given up the processor by itself
// (waiting), from the kernel's count.
std::optional<long long> voluntarySwitches(qint64 process, qint64 thread)
{
    QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(process).arg(thread));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpressionMatch found = QRegularExpression(QStringLiteral(R"(voluntary_ctxt_switches:\s*(\d+))")).match(QString::fromLatin1(status.readAll()));
    return found.hasMatch() ? std::optional<long long>(found.captured(1).toLongLong()) : std::nullopt;
}

// What one picture of the output showed in the overlay, and when it was
// taken: between `before` and `after` on the monotonic clock.
struct Sample {
    qint64 before = 0;
    qint64 after = 0;
    QColor colour;
};

bool isColour(const QColor &seen, const QColor &expected)
{
    return std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2 && std::abs(seen.blue() - expected.blue()) <= 2;
}

std::string describe(const Sample &sample, qint64 start)
{
    return sample.colour.name().toStdString() + " from " + std::to_string(sample.before - start) + " to " + std::to_string(sample.after - start)
        + " ms";
}

const QColor blue(0, 0, 255), red(255, 0, 0), green(0, 255, 0), yellow(255, 255, 0), magenta(255, 0, 255), white(255, 255, 255), black(0, 0, 0);

class WaylandPanelOverlayE2eTest : public SwayDesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SwayDesktopTest::SetUp());
        if (IsSkipped())
            return;
        ASSERT_TRUE(startProbe(probe, QStringLiteral("quib-overlay-probe"))) << errors();
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the panel: " << lastSeen() << errors();
        probe.writeLine("overlay");
        const std::optional<QByteArray> shown = probe.waitForLine([](const QByteArray &line) { return line.startsWith("overlay"); });
        ASSERT_TRUE(shown) << errors();
        const QList<QByteArray> words = shown->split(' ');
        ASSERT_EQ(words.size(), 5) << shown->constData();
        overlay = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        ASSERT_TRUE(waitUntil([&] { return isColour(sample().colour, blue); }, 10000)) << "the overlay's background does not show";
    }

    std::string errors() { return probe.process().readAllStandardError().toStdString(); }

    // A picture of the output, what it shows in the middle of the overlay.
    Sample sample()
    {
        Sample taken;
        taken.before = now();
        const QImage picture = sway.screenshot();
        taken.after = now();
        taken.colour = picture.isNull() ? QColor() : picture.pixelColor(overlay.center());
        return taken;
    }
    // Pictures taken one after the other until one is taken from `until`
    // on (the monotonic clock).
    std::vector<Sample> samplesUntil(qint64 until)
    {
        std::vector<Sample> samples;
        waitUntil(
            [&] {
                samples.push_back(sample());
                return samples.back().before >= until;
            },
            30000);
        return samples;
    }
    // How often the probe's main thread woke a second over the next
    // `milliseconds`, from the kernel's count of the times it gave up the
    // processor by itself; none where the count cannot be read.
    std::optional<double> mainThreadWakeUps(qint64 milliseconds)
    {
        const qint64 from = now();
        const std::optional<long long> before = voluntarySwitches(probe.pid(), probe.pid());
        // A measurement over a span of time: nothing to wait for.
        waitUntil([&] { return now() >= from + milliseconds; }, int(milliseconds) + 1000);
        const std::optional<long long> after = voluntarySwitches(probe.pid(), probe.pid());
        if (!before || !after)
            return std::nullopt;
        return double(*after - *before) * 1000 / double(now() - from);
    }
    // Hands the probe a pass; whether it took it.
    bool hand(const QByteArray &pass)
    {
        probe.writeLine(pass);
        return probe.waitForLine([](const QByteArray &line) { return line.startsWith("pass"); }).has_value();
    }

    LineProcess probe;
    // Where the overlay shows on the output.
    QRect overlay;
};

} // namespace

// Red for a second, then green, handed at once a second and a half ahead:
// before its time no frame shows (the background does), green never before
// its time, red then green in that order, each shown well within its
// second, and green, the last frame, stays.
TEST_F(WaylandPanelOverlayE2eTest, APassShowsEachFrameAtItsTimeInOrderAndItsLastFrameStays)
{
    const qint64 start = now() + 1500;
    const qint64 greenFrom = frameTime(start, 60);
    ASSERT_TRUE(hand(QStringLiteral("pass %1 #ff0000:60 #00ff00:60").arg(start).toUtf8())) << errors();
    const std::vector<Sample> samples = samplesUntil(frameTime(start, 120) + 500);
    // Long enough for a loaded machine's compositor to show a frame, well
    // within each colour's second.
    constexpr qint64 showsWithin = 400;
    bool redSeen = false;
    std::optional<qint64> greenSeen;
    for (const Sample &seen : samples) {
        SCOPED_TRACE(describe(seen, start));
        if (seen.after < start) {
            EXPECT_TRUE(isColour(seen.colour, blue)) << "before the first frame's time";
        }
        if (seen.after < greenFrom) {
            EXPECT_FALSE(isColour(seen.colour, green)) << "before green's time";
        }
        if (seen.before >= start + showsWithin && seen.after < greenFrom) {
            EXPECT_TRUE(isColour(seen.colour, red)) << "red's time";
        }
        if (seen.before >= greenFrom + showsWithin) {
            EXPECT_TRUE(isColour(seen.colour, green)) << "green's time and after the last frame";
        }
        redSeen = redSeen || isColour(seen.colour, red);
        if (isColour(seen.colour, green) && !greenSeen)
            greenSeen = seen.before;
        if (greenSeen) {
            EXPECT_FALSE(isColour(seen.colour, red)) << "red after green";
        }
    }
    EXPECT_TRUE(redSeen);
    EXPECT_TRUE(greenSeen);
}

// A pass replaced from its first frame's time shows none of its frames; one
// replaced from a later frame's time shows its frames before that time and
// none after; hiding, and showing on another background, drop every frame
// kept; a frame keeps the picture it was recorded with, whatever the
// overlay is given after.
TEST_F(WaylandPanelOverlayE2eTest, AReplacedPassNeverShowsTheFramesItLostAndHidingDropsThemAll)
{
    struct Case {
        const char *name;
        // Handed one after the other; %1 is the first frame's time, %2 the
        // tenth's.
        std::vector<const char *> commands;
        QColor never;
        QColor last;
    };
    const QColor orange(255, 128, 0), cyan(0, 255, 255);
    const Case cases[] = {
        {"replaced from its first frame", {"pass %1 #ffff00:30", "pass %1 #ff00ff:30"}, yellow, magenta},
        {"replaced from its tenth frame", {"pass %1 #ff0000:20 #ffff00:40", "pass %2 #ff00ff:10"}, yellow, magenta},
        {"its picture given again and forgotten", {"put %1 #ff8000 #ffff00"}, yellow, orange},
        {"shown on another background", {"pass %1 #ffffff:30", "overlay #00ffff"}, white, cyan},
        {"hidden", {"pass %1 #ffffff:30", "hide"}, white, black},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        probe.writeLine("overlay");
        ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line.startsWith("overlay "); })) << errors();
        const qint64 start = now() + 1000;
        for (const char *command : row.commands) {
            const QByteArray line = QByteArray(command).replace("%1", QByteArray::number(start)).replace("%2", QByteArray::number(frameTime(start, 10)));
            if (line.startsWith("pass") || line.startsWith("put"))
                ASSERT_TRUE(hand(line)) << errors();
            else
                probe.writeLine(line);
        }
        const std::vector<Sample> samples = samplesUntil(frameTime(start, 60) + 300);
        for (const Sample &seen : samples)
            EXPECT_FALSE(isColour(seen.colour, row.never)) << describe(seen, start);
        ASSERT_FALSE(samples.empty());
        EXPECT_TRUE(isColour(samples.back().colour, row.last)) << describe(samples.back(), start);
    }
}

// While a second's frames are handed each second, frame after frame shows
// (the probe's frames differ in colour by their place in the pass), and the
// probe's main thread wakes far less often than a frame's time: for the
// passes and for the few events on the connection (the overlay's frame
// callbacks, 2 a second). A main thread that drew each frame woke 60 times a
// second or more; the bound leaves room for a loaded machine.
TEST_F(WaylandPanelOverlayE2eTest, WhileFramesRunTheMainThreadWakesFarLessThanOnceAFrame)
{
    // For comparison, what it wakes for with the overlay shown and still.
    const std::optional<double> still = mainThreadWakeUps(2000);
    ASSERT_TRUE(still);
    probe.writeLine("animate");
    ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "animating"; })) << errors();
    // Frame after frame shows: the probe's frame i is (4 i, 255 - 4 i, 128).
    std::set<int> framesSeen;
    ASSERT_TRUE(waitUntil([&] {
        const QColor seen = sample().colour;
        if (std::abs(seen.blue() - 128) <= 2 && std::abs(seen.red() + seen.green() - 255) <= 4)
            framesSeen.insert(int(std::lround(seen.red() / 4.0)));
        return framesSeen.size() >= 5;
    }, 10000)) << "frames of a pass do not show one after the other: " << framesSeen.size() << " seen";
    // Measured without pictures taken: each makes sway tell the app's
    // list of windows of a change, an event on the connection.
    const std::optional<double> running = mainThreadWakeUps(4000);
    ASSERT_TRUE(running);
    std::cout << "the probe's main thread woke " << *still << " times a second with the overlay still, " << *running
              << " with its frames running\n";
    EXPECT_LT(*running, 20);
}

// A compositor that stops answering (stopped by a signal) while frames run
// holds neither the probe's main thread, which still answers, nor its end,
// which comes as soon as it is asked for.
TEST_F(WaylandPanelOverlayE2eTest, ACompositorThatStopsAnsweringHoldsNeitherTheMainThreadNorTheEnd)
{
    const std::optional<pid_t> compositor = compositorProcess(sway.waylandDisplay());
    ASSERT_TRUE(compositor);
    probe.writeLine("animate");
    ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "animating"; })) << errors();
    ASSERT_EQ(::kill(*compositor, SIGSTOP), 0);
    struct Resume {
        pid_t process;
        ~Resume() { ::kill(process, SIGCONT); }
    } resume{*compositor};
    // Past a ring of frames and a refill of the pass: the overlay's thread
    // waits for a callback that does not come.
    const qint64 from = now();
    while (now() - from < 1500) {
        probe.writeLine("ping");
        ASSERT_TRUE(probe.waitForLine([](const QByteArray &line) { return line == "pong"; })) << "the main thread does not answer";
    }
    probe.closeInput();
    EXPECT_EQ(probe.waitForExit(RunningQuib::promptEnd), std::optional<int>(0)) << errors();
}
