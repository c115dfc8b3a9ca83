#include "Audio/MicMute.h"
#include "Audio/OutputMute.h"
#include "Audio/SystemVolume.h"
#include "LogCapture.h"
#include "Platform/Fake/FakeKeyCapture.h"
#include "Platform/Linux/Sound/PulseAudioSystem.h"
#include "PulseServer.h"
#include "Support/ManualScheduler.h"
#include "Wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr AudioScope Input = AudioScope::Input;
constexpr AudioScope Output = AudioScope::Output;

class PulseAudioSystemComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady()) << server.log().constData();
        audio = std::make_unique<PulseAudioSystem>(scheduler, records.filePath("stream-volumes.json"));
        // Ready comes after the devices, once what a crash left scaled is put back.
        ASSERT_TRUE(waitUntil([this] {
            return audio->connectionState() == AudioSystem::ConnectionState::Ready && audio->device(Output, audio->defaultDevice(Output))
                && audio->device(Input, audio->defaultDevice(Input));
        }));
    }
    std::optional<AudioDevice> device(AudioScope scope, const QString &id) const { return audio->device(scope, id); }

    PulseServer server;
    ManualScheduler scheduler;
    QTemporaryDir records;
    std::unique_ptr<PulseAudioSystem> audio;
};

TEST_F(PulseAudioSystemComponentTest, MirrorsTheServersDefaults)
{
    EXPECT_EQ(audio->connectionState(), AudioSystem::ConnectionState::Ready);
    EXPECT_EQ(audio->defaultDevice(Output), "speakers");
    EXPECT_EQ(audio->defaultDevice(Input), "mic");
    const AudioDevice speakers = *device(Output, "speakers");
    EXPECT_EQ(speakers.isMuted, false);
    EXPECT_TRUE(speakers.isMuteSettable);
    EXPECT_EQ(speakers.volume, 1.0f);
    EXPECT_FALSE(speakers.isBluetooth);
    EXPECT_FALSE(speakers.name.isEmpty());
}

TEST_F(PulseAudioSystemComponentTest, WritesReachTheServer)
{
    ASSERT_TRUE(audio->setMuted(Output, "speakers", true));
    EXPECT_TRUE(waitUntil([&] { return device(Output, "speakers")->isMuted == true; }));
    EXPECT_EQ(PulseServer::pactl({"get-sink-mute", "speakers"}), "Mute: yes");

    ASSERT_TRUE(audio->setVolume(Output, "speakers", 0.3f));
    EXPECT_TRUE(waitUntil([&] { return qAbs(*device(Output, "speakers")->volume - 0.3f) < 0.001f; }));
    EXPECT_TRUE(PulseServer::pactl({"get-sink-volume", "speakers"}).contains("/  30% /"));

    ASSERT_TRUE(audio->setMuted(Input, "mic", true));
    EXPECT_TRUE(waitUntil([&] { return device(Input, "mic")->isMuted == true; }));
    EXPECT_EQ(PulseServer::pactl({"get-source-mute", "mic"}), "Mute: yes");

    // Not a number: nothing is asked of the server.
    EXPECT_FALSE(audio->setVolume(Output, "speakers", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(audio->setVolume(Output, "speakers", 1.5f));
    EXPECT_TRUE(waitUntil([&] { return *device(Output, "speakers")->volume == 1.0f; }));
    EXPECT_TRUE(PulseServer::pactl({"get-sink-volume", "speakers"}).contains("/ 100% /"));

    EXPECT_FALSE(audio->setMuted(Output, "no-such-sink", true));
    EXPECT_FALSE(audio->setVolume(Input, "speakers", 0.5f));
}

TEST_F(PulseAudioSystemComponentTest, OutsideChangesArrive)
{
    PulseServer::pactl({"set-sink-mute", "speakers", "1"});
    EXPECT_TRUE(waitUntil([&] { return device(Output, "speakers")->isMuted == true; }));
    PulseServer::pactl({"set-sink-volume", "speakers", "55%"});
    EXPECT_TRUE(waitUntil([&] { return qAbs(*device(Output, "speakers")->volume - 0.55f) < 0.01f; }));

    PulseServer::pactl({"load-module", "module-null-sink", "sink_name=headphones"});
    PulseServer::pactl({"set-default-sink", "headphones"});
    EXPECT_TRUE(waitUntil([&] { return audio->defaultDevice(Output) == "headphones" && device(Output, "headphones"); }));
}

TEST_F(PulseAudioSystemComponentTest, MuteModelsDriveTheRealDevices)
{
    FakeKeyCapture keys;
    MicMute mic(*audio, keys);
    OutputMute output(*audio);
    SystemVolume volume(*audio);
    volume.startObserving();

    mic.setMuted(true);
    EXPECT_TRUE(mic.isMuted());
    EXPECT_TRUE(waitUntil([] { return PulseServer::pactl({"get-source-mute", "mic"}) == "Mute: yes"; }));
    mic.setMuted(false);
    EXPECT_TRUE(waitUntil([] { return PulseServer::pactl({"get-source-mute", "mic"}) == "Mute: no"; }));

    PulseServer::pactl({"set-sink-volume", "speakers", "0%"});
    EXPECT_TRUE(waitUntil([&] { return output.isMuted(); }));
    EXPECT_EQ(volume.volume(), 0.0f);
    volume.set(0.4f);
    EXPECT_TRUE(waitUntil([&] { return !output.isMuted(); }));
    EXPECT_TRUE(PulseServer::pactl({"get-sink-volume", "speakers"}).contains("/  40% /"));
}

TEST_F(PulseAudioSystemComponentTest, LosingTheServerForgetsItsDevicesAndRetries)
{
    QList<AudioSystem::ConnectionState> states;
    QObject::connect(audio.get(), &AudioSystem::connectionStateChanged, [&](AudioSystem::ConnectionState state) { states.append(state); });
    server.stop();
    EXPECT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Connecting; }));
    EXPECT_TRUE(audio->defaultDevice(Output).isEmpty());
    EXPECT_EQ(audio->device(Output, "speakers"), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

// A server lost after it answered is most often restarting: it is looked
// for every half second for ten seconds, then one second later, then two,
// with no warning meanwhile; one back within that is found at the next half
// second.
TEST_F(PulseAudioSystemComponentTest, AfterLosingAReadyServerTheRetriesComeEveryHalfSecondThenLessOften)
{
    const auto failsAfter = [&](double wait) {
        scheduler.advance(wait - 0.001);
        if (scheduler.pendingCount() != 1)
            return false;
        scheduler.advance(0.001);
        return waitUntil([&] { return scheduler.pendingCount() == 1; });
    };
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Connecting && scheduler.pendingCount() == 1; }));
    // A new server at a new address (PULSE_SERVER), back after three seconds.
    for (int attempt = 0; attempt < 6; ++attempt)
        ASSERT_TRUE(failsAfter(0.5)) << attempt;
    PulseServer replacement;
    ASSERT_TRUE(replacement.isReady()) << replacement.log().constData();
    scheduler.advance(0.5);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "connecting";
    ASSERT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Ready && audio->device(Output, "speakers"); }));

    // Lost for good: twenty attempts half a second apart, then one and two
    // seconds, all of them before the service is said to be off.
    const LogCapture log;
    replacement.stop();
    ASSERT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Connecting && scheduler.pendingCount() == 1; }));
    for (const double wait : {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0, 2.0})
        ASSERT_TRUE(failsAfter(wait)) << wait;
    EXPECT_EQ(audio->connectionState(), AudioSystem::ConnectionState::Connecting);
    EXPECT_TRUE(log.messages(QStringLiteral("Quib: no audio server")).isEmpty());
}

TEST_F(PulseAudioSystemComponentTest, WritesArePendingUntilTheServerHasAnsweredAndReportedThem)
{
    QList<bool> pendingAtReports;
    QObject::connect(audio.get(), &AudioSystem::deviceChanged, [&](AudioScope scope, const QString &id) {
        if (scope == Output && id == "speakers")
            pendingAtReports.append(audio->hasPendingRequests(Output, "speakers"));
    });
    ASSERT_TRUE(audio->setVolume(Output, "speakers", 0.3f));
    ASSERT_TRUE(audio->setVolume(Output, "speakers", 0.4f));
    EXPECT_TRUE(audio->hasPendingRequests(Output, "speakers"));
    EXPECT_FALSE(audio->hasPendingRequests(Input, "mic"));
    ASSERT_TRUE(waitUntil([&] { return !audio->hasPendingRequests(Output, "speakers"); }));
    EXPECT_LT(qAbs(*device(Output, "speakers")->volume - 0.4f), 0.0001f) << "the state after both writes";
    ASSERT_FALSE(pendingAtReports.isEmpty());
    EXPECT_FALSE(pendingAtReports.last()) << "a report says the writes are settled";

    // Nothing pending: nothing to wait for.
    EXPECT_TRUE(audio->finishRequests(0ms));
}

TEST_F(PulseAudioSystemComponentTest, FinishRequestsWaitsForTheServersAnswerBounded)
{
    ASSERT_TRUE(audio->setMuted(Input, "mic", true));
    EXPECT_TRUE(audio->finishRequests(2s));
    EXPECT_FALSE(audio->hasPendingRequests(Input, "mic"));
    // Another client sees the change: the server has it.
    EXPECT_EQ(PulseServer::pactl({"get-source-mute", "mic"}), "Mute: yes");

    // A server that does not answer (stopped) is waited for no longer than
    // asked.
    ASSERT_EQ(::kill(pid_t(server.processId()), SIGSTOP), 0);
    ASSERT_TRUE(audio->setMuted(Input, "mic", false));
    EXPECT_FALSE(audio->finishRequests(300ms));
    EXPECT_TRUE(audio->hasPendingRequests(Input, "mic"));
    ASSERT_EQ(::kill(pid_t(server.processId()), SIGCONT), 0);
    EXPECT_TRUE(audio->finishRequests(2s));
    EXPECT_EQ(PulseServer::pactl({"get-source-mute", "mic"}), "Mute: no");
}

TEST_F(PulseAudioSystemComponentTest, ADeviceAmplifiedPastFullReadsAboveOne)
{
    PulseServer::pactl({"set-sink-volume", "speakers", "130%"});
    EXPECT_TRUE(waitUntil([&] { return qAbs(*device(Output, "speakers")->volume - 1.3f) < 0.01f; })) << *device(Output, "speakers")->volume;
}

QStringList warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

// With no server, the attempts go on for as long as the app runs, each
// wait twice the one before; after a few the service is off, said once.
// Then, where the server's socket is not there and its folder is watched,
// they come every two minutes (the watch tells when a socket comes);
// elsewhere the waits grow on up to two minutes.
TEST(PulseAudioSystemAbsentTest, KeepsLookingWithLongerWaitsAndOneWarning)
{
    struct Row {
        const char *name;
        QByteArray server;
        std::vector<double> waits;
    };
    QTemporaryDir nowhere;
    const Row rows[] = {
        {"a socket that is not there", "unix:" + nowhere.filePath("none").toUtf8(), {1, 2, 4, 8, 120, 120}},
        {"a TCP address nothing answers at", "tcp:127.0.0.1:1", {1, 2, 4, 8, 16, 32, 64, 120, 120}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("PULSE_SERVER", row.server);
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        ManualScheduler scheduler;
        PulseAudioSystem audio(scheduler, nowhere.filePath("stream-volumes.json"));
        for (const double wait : row.waits) {
            ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; })) << "the attempt before the wait of " << wait << " s failed";
            scheduler.advance(wait - 0.001);
            EXPECT_EQ(scheduler.pendingCount(), 1) << wait;
            scheduler.advance(0.001);
        }
        ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; }));
        qInstallMessageHandler(previous);
        qunsetenv("PULSE_SERVER");
        EXPECT_EQ(audio.connectionState(), AudioSystem::ConnectionState::Failed);
        EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_TRUE(audio.defaultDevice(Input).isEmpty());
        EXPECT_FALSE(audio.setMuted(Input, "mic", true));
    }
}

// A server started once the app has stopped looking often is reached as its
// socket comes, long before the next attempt two minutes later: within a few
// seconds on the scheduler. The socket's folder is made after the app began
// to watch (at the folder above it), as a sound server makes its own runtime
// folder.
TEST(PulseAudioSystemAbsentTest, AServerStartedLaterIsReachedAsItsSocketComes)
{
    QTemporaryDir nowhere;
    const QString socket = nowhere.filePath("pulse/native");
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    ManualScheduler scheduler;
    PulseAudioSystem audio(scheduler, nowhere.filePath("stream-volumes.json"));
    // The first attempt, as the socket comes, may find the server not yet
    // listening: the next ones come every half second, which this lets
    // pass, `seconds` at most.
    const auto reachedWithinSeconds = [&](double seconds) {
        for (double waited = 0;; waited += 0.5) {
            if (waitUntil([&] { return audio.connectionState() == AudioSystem::ConnectionState::Ready && audio.device(Output, "speakers"); }, 1000))
                return true;
            if (waited >= seconds || scheduler.pendingCount() != 1)
                return false;
            scheduler.advance(0.5);
        }
    };
    for (const double wait : {1, 2, 4, 8}) {
        ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; })) << "the attempt before the wait of " << wait << " s failed";
        scheduler.advance(wait);
    }
    ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1 && audio.connectionState() == AudioSystem::ConnectionState::Failed; }));
    PulseServer server(PulseServer::Kind::Bare, PulseServer::Logind::AsOnThisMachine, socket);
    ASSERT_TRUE(server.isReady()) << server.log().constData();
    EXPECT_TRUE(reachedWithinSeconds(3)) << "tried as the socket came, and every half second after";
    EXPECT_EQ(audio.defaultDevice(Input), QStringLiteral("mic"));

    // Lost again, it is found again the same way once the quick retries
    // are over.
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return audio.connectionState() == AudioSystem::ConnectionState::Connecting; }));
    for (int attempt = 0; attempt < 20; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; })) << attempt;
        scheduler.advance(0.5);
    }
    ASSERT_TRUE(waitUntil([&] { return scheduler.pendingCount() == 1; }));
    PulseServer again(PulseServer::Kind::Bare, PulseServer::Logind::AsOnThisMachine, socket);
    ASSERT_TRUE(again.isReady()) << again.log().constData();
    EXPECT_TRUE(reachedWithinSeconds(3));
    qunsetenv("PULSE_SERVER");
}

} // namespace
