// The mixer on a private sound server with two applications playing (each a
// desktop entry and pacat under the entry's program name): a gain reaches
// every stream of its application and no other, and the streams get their
// own volumes back when the gain is gone, reset, or the app quits. On the
// servers as distributions set them up, which remember each application's
// stream volume, a scaled level is never remembered as the application's
// own.

#include "Audio/AudioMixer.h"
#include "Pacat.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "PrivateBus.h"
#include "PulseServer.h"
#include "QuibProcess.h"
#include "SoundApps.h"
#include "Support/QtScheduler.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace {

const QString alpha = QStringLiteral("quibalpha");
const QString beta = QStringLiteral("quibbeta");
// A raw volume of 32768 is half the full level on the slider's scale:
// -18.06 dB. A gain of 0.5 as linear amplitude: -6.02 dB on top.
constexpr double halfSliderDecibels = -18.06;
constexpr double halfAmplitudeDecibels = -6.02;
const QList<quint32> halfVolume{32768, 32768};
const QList<quint32> fullVolume{65536, 65536};

std::optional<QList<quint32>> volumeOf(qint64 pid)
{
    const std::optional<PulseServer::Stream> stream = PulseServer::stream(QStringLiteral("sink-inputs"), pid);
    return stream ? std::optional(stream->volume) : std::nullopt;
}

bool hasStream(qint64 pid)
{
    return volumeOf(pid).has_value();
}

std::optional<double> decibelsOf(qint64 pid)
{
    const std::optional<PulseServer::Stream> stream = PulseServer::stream(QStringLiteral("sink-inputs"), pid);
    return stream ? std::optional(stream->decibels) : std::nullopt;
}

// Whether `pid`'s stream comes to `decibels` and keeps it for a while: a
// server restores a remembered level a moment after a stream appears.
bool settlesAt(qint64 pid, double decibels)
{
    const auto near = [&] {
        const std::optional<double> level = decibelsOf(pid);
        return level && std::abs(*level - decibels) < 0.05;
    };
    return waitUntil(near) && !waitUntil([&] { return !near(); }, 1500);
}

bool hasEnded(qint64 pid)
{
    return waitUntil([&] { return !hasStream(pid); });
}

class AudioMixerComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady()) << server.log().constData();
        apps.addApplication(alpha, QStringLiteral("Alfa"), Qt::red);
        apps.addApplication(beta, QStringLiteral("Beta"), Qt::blue);
    }

    PulseServer server;
    SoundApps apps;
    QTemporaryDir directory;
};

class InProcessMixer : public AudioMixerComponentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AudioMixerComponentTest::SetUp());
        audio = std::make_unique<PulseAudioSystem>(scheduler, directory.filePath(QStringLiteral("stream-volumes.json")));
        ASSERT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Ready; }));
        mixer = std::make_unique<AudioMixer>(*audio, workspace, defaults, scheduler, QCoreApplication::applicationPid());
    }

    // Waits (bounded) until the mixer lists exactly `ids`.
    bool lists(const QStringList &ids)
    {
        return waitUntil([&] {
            mixer->refresh();
            QStringList listed;
            for (const AudioApp &app : mixer->apps())
                listed.append(app.id);
            return listed == ids;
        });
    }

    QtScheduler scheduler;
    JsonUserDefaults defaults{scheduler, directory.filePath(QStringLiteral("defaults.json"))};
    LinuxWorkspace workspace;
    std::unique_ptr<PulseAudioSystem> audio;
    std::unique_ptr<AudioMixer> mixer;
};

} // namespace

TEST_F(InProcessMixer, AGainScalesEveryStreamOfItsApplicationAndNoOther)
{
    const qint64 alphaPlayer = apps.play(alpha, 32768);
    const qint64 betaPlayer = apps.play(beta);
    ASSERT_TRUE(waitUntil([&] { return hasStream(alphaPlayer) && hasStream(betaPlayer); }));
    ASSERT_TRUE(lists({alpha, beta}));
    EXPECT_EQ(mixer->apps().value(0).name, QStringLiteral("Alfa"));

    mixer->setGain(0.5, alpha);
    EXPECT_NEAR(PulseServer::settledDecibels(alphaPlayer, halfSliderDecibels + halfAmplitudeDecibels), halfSliderDecibels + halfAmplitudeDecibels, 0.05);
    EXPECT_TRUE(audio->finishRequests(std::chrono::seconds(2)));
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);

    // A stream the application opens later gets the gain as it appears.
    const qint64 laterPlayer = apps.play(alpha);
    EXPECT_NEAR(PulseServer::settledDecibels(laterPlayer, halfAmplitudeDecibels), halfAmplitudeDecibels, 0.05);
    EXPECT_NEAR(PulseServer::settledDecibels(alphaPlayer, halfSliderDecibels + halfAmplitudeDecibels), halfSliderDecibels + halfAmplitudeDecibels, 0.05);
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);

    // Full gain: exactly the streams' own volumes again.
    mixer->setGain(1.0, alpha);
    EXPECT_TRUE(waitUntil([&] { return volumeOf(alphaPlayer) == halfVolume && volumeOf(laterPlayer) == fullVolume; }))
        << volumeOf(alphaPlayer).value_or(QList<quint32>()).value(0) << " " << volumeOf(laterPlayer).value_or(QList<quint32>()).value(0);
    EXPECT_EQ(mixer->tap(alpha), nullptr);

    // Two gains at once, then a reset of every one.
    mixer->setGain(0.25, alpha);
    mixer->setGain(0.5, beta);
    EXPECT_NEAR(PulseServer::settledDecibels(laterPlayer, 2 * halfAmplitudeDecibels), 2 * halfAmplitudeDecibels, 0.05);
    EXPECT_NEAR(PulseServer::settledDecibels(betaPlayer, halfAmplitudeDecibels), halfAmplitudeDecibels, 0.05);
    mixer->resetAll();
    EXPECT_TRUE(waitUntil([&] {
        return volumeOf(alphaPlayer) == halfVolume && volumeOf(laterPlayer) == fullVolume && volumeOf(betaPlayer) == fullVolume;
    }));
    EXPECT_TRUE(mixer->gains().isEmpty());
}

// The real app, started with a gain saved for one application, scales its
// stream in the background and gives it back its own volume as it quits.
TEST_F(AudioMixerComponentTest, TheAppPutsTheVolumesBackWhenItQuits)
{
    const qint64 alphaPlayer = apps.play(alpha, 32768);
    const qint64 betaPlayer = apps.play(beta);
    ASSERT_TRUE(waitUntil([&] { return hasStream(alphaPlayer) && hasStream(betaPlayer); }));

    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QuibProcess quib;
    const QString config = quib.environment().value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/quib");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral(R"({"appVolumes": {"%1": 0.5}})").arg(alpha).toUtf8());
    settings.close();

    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer"))));
    EXPECT_NEAR(PulseServer::settledDecibels(alphaPlayer, halfSliderDecibels + halfAmplitudeDecibels), halfSliderDecibels + halfAmplitudeDecibels, 0.05);
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);

    ASSERT_EQ(::kill(pid_t(app.processId()), SIGTERM), 0);
    EXPECT_EQ(app.waitForExit(), 0);
    // The quit waited for the server's answers: no wait here.
    EXPECT_EQ(volumeOf(alphaPlayer), halfVolume);
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);
    EXPECT_FALSE(QFile::exists(apps.dataHome() + QStringLiteral("/quib/stream-volumes.json"))) << "nothing left scaled on record";
}

namespace {

// The mixer on each server that remembers stream volumes.
class OnEachServer : public ::testing::TestWithParam<PulseServer::Kind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady()) << server.log().constData();
        apps.addApplication(alpha, QStringLiteral("Alfa"), Qt::red);
    }

    void startMixer()
    {
        audio = std::make_unique<PulseAudioSystem>(scheduler, directory.filePath(QStringLiteral("stream-volumes.json")));
        ASSERT_TRUE(waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Ready; }));
        mixer = std::make_unique<AudioMixer>(*audio, workspace, defaults, scheduler, QCoreApplication::applicationPid());
    }

    // Whether `pid`'s stream is gone from the server and from the mirror.
    bool hasEndedHere(qint64 pid)
    {
        return hasEnded(pid) && waitUntil([&] {
                   const QList<AudioStream> streams = audio->streams();
                   return std::none_of(streams.begin(), streams.end(), [&](const AudioStream &stream) { return stream.processIdentifier == pid; });
               });
    }

    // As the app quits: every tap released and the server's answers
    // awaited.
    void quitMixer()
    {
        mixer->releaseTaps();
        EXPECT_TRUE(audio->finishRequests(std::chrono::seconds(5)));
        mixer.reset();
        audio.reset();
    }

    // The app itself, with `gains` saved.
    void writeGains(QuibProcess &quib, const QString &gains)
    {
        quib.writeDefaults(QStringLiteral(R"({"appVolumes": {%1}})").arg(gains).toUtf8());
    }

    QString recordPath() const { return apps.dataHome() + QStringLiteral("/quib/stream-volumes.json"); }

    PulseServer server{GetParam()};
    SoundApps apps;
    QTemporaryDir directory;
    QtScheduler scheduler;
    JsonUserDefaults defaults{scheduler, directory.filePath(QStringLiteral("defaults.json"))};
    LinuxWorkspace workspace;
    std::unique_ptr<PulseAudioSystem> audio;
    std::unique_ptr<AudioMixer> mixer;
};

std::string serverName(const ::testing::TestParamInfo<PulseServer::Kind> &info)
{
    return PulseServer::name(info.param);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, OnEachServer, ::testing::Values(PulseServer::Kind::PulseAudio, PulseServer::Kind::PipeWire), serverName);

TEST_P(OnEachServer, EveryLaunchAndEveryStreamPlaysAtTheOwnLevelTimesTheGain)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    mixer->setGain(0.5, alpha);

    for (int launch = 1; launch <= 3; ++launch) {
        const qint64 player = apps.play(alpha);
        EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << "launch " << launch << ": " << decibelsOf(player).value_or(NAN);
        apps.stop(player);
        ASSERT_TRUE(hasEnded(player));
    }

    // Two streams of the application at once: the second gets the first's
    // scaled level from the server, and is scaled from the own level.
    const qint64 first = apps.play(alpha);
    ASSERT_TRUE(settlesAt(first, halfAmplitudeDecibels)) << decibelsOf(first).value_or(NAN);
    const qint64 second = apps.play(alpha);
    EXPECT_TRUE(settlesAt(second, halfAmplitudeDecibels)) << decibelsOf(second).value_or(NAN);
    EXPECT_NEAR(decibelsOf(first).value_or(NAN), halfAmplitudeDecibels, 0.05);

    // The app quits; the streams and the server's memory have the own level
    // back.
    quitMixer();
    EXPECT_TRUE(waitUntil([&] { return volumeOf(first) == fullVolume && volumeOf(second) == fullVolume; }));
    apps.stop(first);
    apps.stop(second);
    const qint64 later = apps.play(alpha);
    EXPECT_TRUE(settlesAt(later, 0.0)) << decibelsOf(later).value_or(NAN);
}

// A scaled stream that ends leaves the own level in the server's memory, so
// a launch while no gain is set plays at it.
TEST_P(OnEachServer, AStreamThatEndsScaledLeavesTheOwnLevelBehind)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    mixer->setGain(0.5, alpha);
    const qint64 player = apps.play(alpha);
    ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    apps.stop(player);
    ASSERT_TRUE(hasEndedHere(player));
    EXPECT_TRUE(audio->finishRequests(std::chrono::seconds(2)));

    mixer->setGain(1.0, alpha);
    const qint64 next = apps.play(alpha);
    EXPECT_TRUE(settlesAt(next, 0.0)) << decibelsOf(next).value_or(NAN);
}

// The level a user gave the application before (remembered by the server)
// is its own: the gain scales it, and the server keeps it afterwards. A
// change in another mixer later is the user's, kept under the gain.
TEST_P(OnEachServer, TheServersRestoreIsTheOwnLevelAndTheUsersChangeStaysUnderTheGain)
{
    const qint64 before = apps.play(alpha);
    ASSERT_TRUE(waitUntil([&] { return hasStream(before); }));
    PulseServer::pactl({"set-sink-input-volume", QString::number(PulseServer::stream("sink-inputs", before)->index), "32768"});
    ASSERT_TRUE(settlesAt(before, halfSliderDecibels));
    apps.stop(before);
    ASSERT_TRUE(hasEnded(before));

    ASSERT_NO_FATAL_FAILURE(startMixer());
    mixer->setGain(0.5, alpha);
    const qint64 player = apps.play(alpha);
    EXPECT_TRUE(settlesAt(player, halfSliderDecibels + halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);

    // The user sets the stream to 25 % in another mixer.
    PulseServer::pactl({"set-sink-input-volume", QString::number(PulseServer::stream("sink-inputs", player)->index), "16384"});
    EXPECT_TRUE(settlesAt(player, 2 * halfSliderDecibels)) << "not overwritten: " << decibelsOf(player).value_or(NAN);
    quitMixer();
    EXPECT_TRUE(settlesAt(player, 2 * halfSliderDecibels - halfAmplitudeDecibels))
        << "the user's level without the gain: " << decibelsOf(player).value_or(NAN);
}

// The app quits through SIGTERM with a stream of the application playing
// scaled: the stream and the server's memory have the own level again.
TEST_P(OnEachServer, TheServerKeepsTheOwnLevelAfterTheAppQuits)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QuibProcess quib;
    writeGains(quib, QStringLiteral(R"("%1": 0.5)").arg(alpha));
    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer"))));
    const qint64 player = apps.play(alpha);
    ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);

    ASSERT_EQ(::kill(pid_t(app.processId()), SIGTERM), 0);
    EXPECT_EQ(app.waitForExit(), 0);
    EXPECT_EQ(volumeOf(player), fullVolume);
    EXPECT_FALSE(QFile::exists(recordPath())) << "nothing left on record";
    apps.stop(player);
    ASSERT_TRUE(hasEnded(player));
    const qint64 next = apps.play(alpha);
    EXPECT_TRUE(settlesAt(next, 0.0)) << decibelsOf(next).value_or(NAN);
}

// The app is killed while the application plays scaled: the server
// remembers the scaled level until the app starts again, which gives the
// server the own level back.
TEST_P(OnEachServer, TheNextStartGivesTheServerTheOwnLevelAfterAKill)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QuibProcess quib;
    writeGains(quib, QStringLiteral(R"("%1": 0.5)").arg(alpha));
    {
        RunningQuib app(quib);
        ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer"))));
        const qint64 player = apps.play(alpha);
        ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(recordPath()); }));
        ASSERT_EQ(::kill(pid_t(app.processId()), SIGKILL), 0);
        ASSERT_FALSE(app.waitForExit().has_value()) << "killed";
        apps.stop(player);
        ASSERT_TRUE(hasEnded(player));
    }
    const qint64 meanwhile = apps.play(alpha);
    ASSERT_TRUE(settlesAt(meanwhile, halfAmplitudeDecibels)) << "the server remembers the scaled level: " << decibelsOf(meanwhile).value_or(NAN);
    apps.stop(meanwhile);
    ASSERT_TRUE(hasEnded(meanwhile));

    // Started again without the gain.
    writeGains(quib, QString());
    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer-again"))));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(recordPath()); })) << "given back, nothing left on record";
    const qint64 next = apps.play(alpha);
    EXPECT_TRUE(settlesAt(next, 0.0)) << decibelsOf(next).value_or(NAN);
}

// The app's own sounds play through a child process of its own: never a row.
TEST_P(OnEachServer, TheAppsOwnSoundIsNoRow)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    const qint64 other = apps.play(alpha);
    const Pacat ownSound(AudioStream::Direction::Playback);
    ASSERT_TRUE(waitUntil([&] {
        const QList<AudioStream> streams = audio->streams();
        return std::count_if(streams.begin(), streams.end(), [&](const AudioStream &stream) {
                   return stream.processIdentifier == ownSound.pid() || stream.processIdentifier == other;
               }) == 2;
    }));
    ASSERT_TRUE(waitUntil([&] {
        mixer->refresh();
        return !mixer->apps().isEmpty();
    }));
    QStringList listed;
    for (const AudioApp &app : mixer->apps())
        listed.append(app.id);
    EXPECT_EQ(listed, QStringList{alpha});
}

// A client of PipeWire's own API names its process on the client, not on
// the stream: it is listed and scaled all the same.
TEST(OnPipeWire, AnApplicationOnPipeWiresOwnApiIsListedAndScaled)
{
    PulseServer server(PulseServer::Kind::PipeWire);
    ASSERT_TRUE(server.isReady()) << server.log().constData();
    SoundApps apps;
    const QString gamma = QStringLiteral("quibgamma");
    apps.addApplication(gamma, QStringLiteral("Gama"), Qt::green, SoundApps::Player::PwCat);
    QTemporaryDir directory;
    QtScheduler scheduler;
    JsonUserDefaults defaults{scheduler, directory.filePath(QStringLiteral("defaults.json"))};
    LinuxWorkspace workspace;
    PulseAudioSystem audio(scheduler, directory.filePath(QStringLiteral("stream-volumes.json")));
    ASSERT_TRUE(waitUntil([&] { return audio.connectionState() == AudioSystem::ConnectionState::Ready; }));
    AudioMixer mixer(audio, workspace, defaults, scheduler, QCoreApplication::applicationPid());

    const qint64 player = apps.play(gamma);
    EXPECT_TRUE(waitUntil([&] {
        mixer.refresh();
        return mixer.apps().size() == 1 && mixer.apps().value(0).id == gamma && mixer.apps().value(0).name == QStringLiteral("Gama");
    }));
    mixer.setGain(0.5, gamma);
    EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    mixer.releaseTaps();
    EXPECT_TRUE(audio.finishRequests(std::chrono::seconds(2)));
    EXPECT_TRUE(settlesAt(player, 0.0)) << decibelsOf(player).value_or(NAN);
}
