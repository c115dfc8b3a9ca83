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
#include "Platform/Linux/Sound/PulseAudioSystem.h"
#include "PrivateBus.h"
#include "PulseServer.h"
#include "QtPrinters.h"
#include "QuibProcess.h"
#include "SoundApps.h"
#include "Support/ManualScheduler.h"
#include "Support/QtScheduler.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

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

// Real players give their streams a media role; the servers remember one
// volume for every stream of a role, whatever its application.
const QString music = QStringLiteral("music");

// What the server remembers under its keys that is empty or below the full
// level, which is every application's own here (none when there is
// nothing such): what the stream-restore extension lists and, with a
// `server` that is PipeWire, what WirePlumber saved itself, which must hold
// a level of an output stream (the tests that ask played some).
std::optional<QString> rememberedOtherThanFull(const PulseServer *server = nullptr)
{
    for (const PulseServer::RestoreEntry &entry : PulseServer::restoreEntries()) {
        if (entry.volume.isEmpty() || std::any_of(entry.volume.begin(), entry.volume.end(), [](quint32 level) { return level != 65536; }))
            return QString::fromUtf8(entry.name) + QStringLiteral(": ") + QString::number(entry.volume.value(0, 0));
    }
    if (!server || server->kind() != PulseServer::Kind::PipeWire)
        return std::nullopt;
    const WirePlumberFormat::Memory memory = server->wirePlumberMemory();
    if (!memory.error.isEmpty())
        return QStringLiteral("WirePlumber's memory unread: ") + memory.error;
    bool holdsOutput = false;
    for (auto it = memory.channelVolumes.constBegin(); it != memory.channelVolumes.constEnd(); ++it) {
        if (!it.key().startsWith(QStringLiteral("Output/Audio:")))
            continue;
        holdsOutput = true;
        const QList<double> &levels = it.value();
        if (levels.isEmpty() || std::any_of(levels.begin(), levels.end(), [](double level) { return std::abs(level - 1.0) > 0.001; }))
            return it.key() + QStringLiteral(": ") + QString::number(levels.value(0, NAN));
    }
    if (!holdsOutput)
        return QStringLiteral("WirePlumber remembers no output stream");
    return std::nullopt;
}

// The keys under which the servers remember one role's streams: the one
// their stream-restore extension lists, and WirePlumber's own.
struct RoleKeys {
    QByteArray restore;
    QString wirePlumber;
    // Described for a failure.
    std::string name;
};
const RoleKeys musicKeys{"sink-input-by-media-role:music", QStringLiteral("Output/Audio:media.role:Music"), "the music role"};
// Video players give their streams the video role, songs of one channel and
// films of two alike.
const QString video = QStringLiteral("video");
const RoleKeys videoKeys{"sink-input-by-media-role:video", QStringLiteral("Output/Audio:media.role:Movie"), "the video role"};

// What WirePlumber saved for a role, described for a failure.
std::string describe(const WirePlumberFormat::Memory &memory, const RoleKeys &role = musicKeys)
{
    if (!memory.error.isEmpty())
        return "WirePlumber's memory unread: " + memory.error.toStdString();
    const auto levels = memory.channelVolumes.constFind(role.wirePlumber);
    if (levels == memory.channelVolumes.constEnd())
        return "WirePlumber keeps nothing for " + role.name;
    std::string described = "WirePlumber keeps";
    for (const double level : *levels)
        described += " " + std::to_string(level);
    return described + " for " + role.name;
}

// Whether the server comes to remember the full level, which is every
// application's own here, for a role and keeps it: in the entry its
// stream-restore extension lists, and on PipeWire in WirePlumber's own
// memory, which it saves a second after a change; on `channels` channels,
// or on every channel it keeps when none is given. Bounded waits: Quib
// writes the own level back once its record is on disk.
::testing::AssertionResult remembersFullLevel(const PulseServer &server, const RoleKeys &role, std::optional<qsizetype> channels)
{
    std::string fault;
    const auto fits = [&](qsizetype count) { return count > 0 && (!channels || count == *channels); };
    const auto holdsFullLevel = [&] {
        const QList<PulseServer::RestoreEntry> entries = PulseServer::restoreEntries();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const PulseServer::RestoreEntry &entry) { return entry.name == role.restore; });
        if (entry == entries.end()) {
            fault = "no entry for " + role.name;
            return false;
        }
        if (!fits(entry->volume.size()) || std::any_of(entry->volume.begin(), entry->volume.end(), [](quint32 level) { return level != 65536; })) {
            fault = role.name + "'s entry holds";
            for (const quint32 level : entry->volume)
                fault += " " + std::to_string(level);
            return false;
        }
        if (server.kind() != PulseServer::Kind::PipeWire)
            return true;
        const WirePlumberFormat::Memory saved = server.wirePlumberMemory();
        const QList<double> levels = saved.channelVolumes.value(role.wirePlumber);
        if (!saved.error.isEmpty() || !fits(levels.size())
            || std::any_of(levels.begin(), levels.end(), [](double level) { return std::abs(level - 1.0) > 0.001; })) {
            fault = describe(saved, role);
            return false;
        }
        return true;
    };
    if (!waitUntil(holdsFullLevel, 5000) || waitUntil([&] { return !holdsFullLevel(); }, 1500))
        return ::testing::AssertionFailure() << fault;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult remembersFullLevelForMusic(const PulseServer &server)
{
    return remembersFullLevel(server, musicKeys, fullVolume.size());
}

// The level of each channel of `pid`'s stream in decibels, described for a
// failure.
std::string describeChannels(qint64 pid)
{
    const std::optional<PulseServer::Stream> stream = PulseServer::stream(QStringLiteral("sink-inputs"), pid);
    if (!stream)
        return "no stream";
    std::string described = std::to_string(stream->channelDecibels.size()) + " channels at";
    for (const double decibels : stream->channelDecibels)
        described += " " + std::to_string(decibels) + " dB";
    return described;
}

// Whether the channels of `pid`'s stream come to `decibels`, one level per
// channel, and keep them for a while (see settlesAt()).
bool settlesOnChannelsAt(qint64 pid, const QList<double> &decibels)
{
    const auto near = [&] {
        const std::optional<PulseServer::Stream> stream = PulseServer::stream(QStringLiteral("sink-inputs"), pid);
        return stream && stream->channelDecibels.size() == decibels.size()
            && std::equal(decibels.begin(), decibels.end(), stream->channelDecibels.begin(),
                          [](double expected, double level) { return std::abs(level - expected) < 0.05; });
    };
    return waitUntil(near) && !waitUntil([&] { return !near(); }, 1500);
}

bool settlesOnEveryChannelAt(qint64 pid, qsizetype channels, double decibels)
{
    return settlesOnChannelsAt(pid, QList<double>(channels, decibels));
}

// The mixer in this process on the real backends, as the app builds it.
// Its settings and its record of scaled streams lie in a folder of its own.
struct RealMixer {
    // Connects to the server the environment names (a PulseServer made
    // before), waits (bounded) until the connection is ready and builds the
    // mixer on it; whether it did.
    [[nodiscard]] bool start()
    {
        audio = std::make_unique<PulseAudioSystem>(scheduler, directory.filePath(QStringLiteral("stream-volumes.json")));
        if (!waitUntil([&] { return audio->connectionState() == AudioSystem::ConnectionState::Ready; }))
            return false;
        mixer = std::make_unique<AudioMixer>(*audio, workspace, defaults, scheduler, QCoreApplication::applicationPid());
        return true;
    }

    QTemporaryDir directory;
    QtScheduler scheduler;
    JsonUserDefaults defaults{scheduler, directory.filePath(QStringLiteral("defaults.json"))};
    LinuxWorkspace workspace;
    std::unique_ptr<PulseAudioSystem> audio;
    std::unique_ptr<AudioMixer> mixer;
};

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
};

class InProcessMixer : public AudioMixerComponentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AudioMixerComponentTest::SetUp());
        ASSERT_TRUE(real.start());
    }

    // Waits (bounded) until the mixer lists exactly `ids`.
    bool lists(const QStringList &ids)
    {
        return waitUntil([&] {
            real.mixer->refresh();
            QStringList listed;
            for (const AudioApp &app : real.mixer->apps())
                listed.append(app.id);
            return listed == ids;
        });
    }

    RealMixer real;
};

} // namespace

TEST_F(InProcessMixer, AGainScalesEveryStreamOfItsApplicationAndNoOther)
{
    const qint64 alphaPlayer = apps.play(alpha, 32768);
    const qint64 betaPlayer = apps.play(beta);
    ASSERT_TRUE(waitUntil([&] { return hasStream(alphaPlayer) && hasStream(betaPlayer); }));
    ASSERT_TRUE(lists({alpha, beta}));
    EXPECT_EQ(real.mixer->apps().value(0).name, QStringLiteral("Alfa"));

    real.mixer->setGain(0.5, alpha);
    EXPECT_NEAR(PulseServer::settledDecibels(alphaPlayer, halfSliderDecibels + halfAmplitudeDecibels), halfSliderDecibels + halfAmplitudeDecibels, 0.05);
    EXPECT_TRUE(real.audio->finishRequests(std::chrono::seconds(2)));
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);

    // A stream the application opens later gets the gain as it appears.
    const qint64 laterPlayer = apps.play(alpha);
    EXPECT_NEAR(PulseServer::settledDecibels(laterPlayer, halfAmplitudeDecibels), halfAmplitudeDecibels, 0.05);
    EXPECT_NEAR(PulseServer::settledDecibels(alphaPlayer, halfSliderDecibels + halfAmplitudeDecibels), halfSliderDecibels + halfAmplitudeDecibels, 0.05);
    EXPECT_EQ(volumeOf(betaPlayer), fullVolume);

    // Full gain: exactly the streams' own volumes again.
    real.mixer->setGain(1.0, alpha);
    EXPECT_TRUE(waitUntil([&] { return volumeOf(alphaPlayer) == halfVolume && volumeOf(laterPlayer) == fullVolume; }))
        << volumeOf(alphaPlayer).value_or(QList<quint32>()).value(0) << " " << volumeOf(laterPlayer).value_or(QList<quint32>()).value(0);
    EXPECT_EQ(real.mixer->tap(alpha), nullptr);

    // Two gains at once, then a reset of every one.
    real.mixer->setGain(0.25, alpha);
    real.mixer->setGain(0.5, beta);
    EXPECT_NEAR(PulseServer::settledDecibels(laterPlayer, 2 * halfAmplitudeDecibels), 2 * halfAmplitudeDecibels, 0.05);
    EXPECT_NEAR(PulseServer::settledDecibels(betaPlayer, halfAmplitudeDecibels), halfAmplitudeDecibels, 0.05);
    real.mixer->resetAll();
    EXPECT_TRUE(waitUntil([&] {
        return volumeOf(alphaPlayer) == halfVolume && volumeOf(laterPlayer) == fullVolume && volumeOf(betaPlayer) == fullVolume;
    }));
    EXPECT_TRUE(real.mixer->gains().isEmpty());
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
        apps.addApplication(beta, QStringLiteral("Beta"), Qt::blue);
    }

    // Whether `pid`'s stream is gone from the server and from the mirror.
    bool hasEndedHere(qint64 pid)
    {
        return hasEnded(pid) && waitUntil([&] {
                   const QList<AudioStream> streams = real.audio->streams();
                   return std::none_of(streams.begin(), streams.end(), [&](const AudioStream &stream) { return stream.processIdentifier == pid; });
               });
    }

    // As the app quits: every tap released and the server's answers
    // awaited.
    void quitMixer()
    {
        real.mixer->releaseTaps();
        EXPECT_TRUE(real.audio->finishRequests(std::chrono::seconds(5)));
        real.mixer.reset();
        real.audio.reset();
    }

    // The app itself, with `gains` saved.
    void writeGains(QuibProcess &quib, const QString &gains)
    {
        quib.writeDefaults(QStringLiteral(R"({"appVolumes": {%1}})").arg(gains).toUtf8());
    }

    QString recordPath() const { return apps.dataHome() + QStringLiteral("/quib/stream-volumes.json"); }

    // The application, lowered to 50 %, plays a stream of `first` channels,
    // then one of `second` channels, both of the video role (a song, then a
    // film), so that the server hands the second what it remembers of the
    // first; then the app quits. Before the app starts, the other
    // application's stream of the role gets `remembered` (one level per
    // channel; none when empty) in another mixer, which the server
    // remembers for the role. The app itself: the main thread of a test
    // that asks the server is busy too often to see each level a new
    // stream shows.
    void playOneStreamAfterAnotherOfOtherChannels(const QList<quint32> &remembered, int first, int second);

    PulseServer server{GetParam()};
    SoundApps apps;
    RealMixer real;
};

std::string serverName(const ::testing::TestParamInfo<PulseServer::Kind> &info)
{
    return PulseServer::name(info.param);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Servers, OnEachServer, ::testing::Values(PulseServer::Kind::PulseAudio, PulseServer::Kind::PipeWire), serverName);

TEST_P(OnEachServer, EveryLaunchAndEveryStreamPlaysAtTheOwnLevelTimesTheGain)
{
    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);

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
    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);
    const qint64 player = apps.play(alpha);
    ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    apps.stop(player);
    ASSERT_TRUE(hasEndedHere(player));
    EXPECT_TRUE(real.audio->finishRequests(std::chrono::seconds(2)));

    real.mixer->setGain(1.0, alpha);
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

    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);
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

// The app is killed while a music player plays scaled: the server already
// remembers the own level, so new streams of the role play at it while the
// app is gone; the stream left scaled gets its own level at the next start.
TEST_P(OnEachServer, AfterAKillNewStreamsPlayAtTheOwnLevelAndTheNextStartRestoresTheScaledOne)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QuibProcess quib;
    writeGains(quib, QStringLiteral(R"("%1": 0.5)").arg(alpha));
    const qint64 player = apps.play(alpha, std::nullopt, music);
    {
        RunningQuib app(quib);
        ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer"))));
        ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(recordPath()); }));
        ASSERT_EQ(::kill(pid_t(app.processId()), SIGKILL), 0);
        ASSERT_FALSE(app.waitForExit().has_value()) << "killed";
    }
    EXPECT_EQ(rememberedOtherThanFull(), std::nullopt);
    EXPECT_TRUE(remembersFullLevelForMusic(server));
    for (const QString &id : {alpha, beta}) {
        const qint64 meanwhile = apps.play(id, std::nullopt, music);
        EXPECT_TRUE(settlesAt(meanwhile, 0.0)) << id.toStdString() << ": " << decibelsOf(meanwhile).value_or(NAN);
        apps.stop(meanwhile);
        ASSERT_TRUE(hasEnded(meanwhile));
    }
    EXPECT_NEAR(decibelsOf(player).value_or(NAN), halfAmplitudeDecibels, 0.05) << "left scaled until the next start";

    // Started again without the gain.
    writeGains(quib, QString());
    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer-again"))));
    EXPECT_TRUE(settlesAt(player, 0.0)) << decibelsOf(player).value_or(NAN);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(recordPath()); })) << "given back, nothing left on record";
    apps.stop(player);
    ASSERT_TRUE(hasEnded(player));
    const qint64 next = apps.play(alpha, std::nullopt, music);
    EXPECT_TRUE(settlesAt(next, 0.0)) << decibelsOf(next).value_or(NAN);
    EXPECT_EQ(rememberedOtherThanFull(&server), std::nullopt);
}

// Two music players share what the server remembers for their role. One is
// scaled at every launch, the other plays at its own level meanwhile, and
// the server's memory holds the own level throughout; after the app quits,
// new streams of both play at it.
TEST_P(OnEachServer, MusicPlayersSharingTheirRoleKeepTheirOwnLevels)
{
    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);

    for (int launch = 1; launch <= 3; ++launch) {
        const qint64 player = apps.play(alpha, std::nullopt, music);
        EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << "launch " << launch << ": " << decibelsOf(player).value_or(NAN);
        EXPECT_EQ(rememberedOtherThanFull(), std::nullopt) << "launch " << launch;
        EXPECT_TRUE(remembersFullLevelForMusic(server)) << "launch " << launch;
        if (launch == 3) {
            const qint64 other = apps.play(beta, std::nullopt, music);
            EXPECT_TRUE(settlesAt(other, 0.0)) << "the other player: " << decibelsOf(other).value_or(NAN);
            EXPECT_NEAR(decibelsOf(player).value_or(NAN), halfAmplitudeDecibels, 0.05);
            apps.stop(other);
            ASSERT_TRUE(hasEnded(other));
        }
        apps.stop(player);
        ASSERT_TRUE(hasEnded(player));
    }
    const qint64 other = apps.play(beta, std::nullopt, music);
    EXPECT_TRUE(settlesAt(other, 0.0)) << "the other player alone: " << decibelsOf(other).value_or(NAN);

    const qint64 player = apps.play(alpha, std::nullopt, music);
    ASSERT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    quitMixer();
    EXPECT_TRUE(settlesAt(player, 0.0)) << decibelsOf(player).value_or(NAN);
    EXPECT_TRUE(settlesAt(other, 0.0)) << decibelsOf(other).value_or(NAN);
    for (const qint64 pid : {player, other}) {
        apps.stop(pid);
        ASSERT_TRUE(hasEnded(pid));
    }
    for (const QString &id : {alpha, beta}) {
        const qint64 next = apps.play(id, std::nullopt, music);
        EXPECT_TRUE(settlesAt(next, 0.0)) << id.toStdString() << ": " << decibelsOf(next).value_or(NAN);
    }
    EXPECT_EQ(rememberedOtherThanFull(&server), std::nullopt);
    EXPECT_TRUE(remembersFullLevelForMusic(server));
}

void OnEachServer::playOneStreamAfterAnotherOfOtherChannels(const QList<quint32> &remembered, int first, int second)
{
    if (!remembered.isEmpty()) {
        const qint64 before = apps.play(beta, 32768, video, int(remembered.size()));
        ASSERT_TRUE(waitUntil([&] { return hasStream(before); }));
        ASSERT_TRUE(PulseServer::setStreamVolume(PulseServer::stream(QStringLiteral("sink-inputs"), before)->index, remembered));
        ASSERT_TRUE(waitUntil([&] {
            if (server.kind() != PulseServer::Kind::PipeWire) {
                const QList<PulseServer::RestoreEntry> entries = PulseServer::restoreEntries();
                return std::any_of(entries.begin(), entries.end(), [&](const PulseServer::RestoreEntry &entry) {
                    return entry.name == videoKeys.restore && entry.volume == remembered;
                });
            }
            // WirePlumber keeps amplitudes: the cube of the raw level's share.
            const QList<double> saved = server.wirePlumberMemory().channelVolumes.value(videoKeys.wirePlumber);
            return saved.size() == remembered.size()
                && std::equal(saved.begin(), saved.end(), remembered.begin(),
                              [](double level, quint32 raw) { return std::abs(level - std::pow(raw / 65536.0, 3)) < 0.001; });
        })) << describe(server.wirePlumberMemory(), videoKeys);
        apps.stop(before);
        ASSERT_TRUE(hasEnded(before));
    }

    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QuibProcess quib;
    writeGains(quib, QStringLiteral(R"("%1": 0.5)").arg(alpha));
    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(bus.connect(QStringLiteral("observer"))));
    const qint64 firstPlayer = apps.play(alpha, std::nullopt, video, first);
    EXPECT_TRUE(settlesOnEveryChannelAt(firstPlayer, first, halfAmplitudeDecibels)) << describeChannels(firstPlayer);
    apps.stop(firstPlayer);
    ASSERT_TRUE(hasEnded(firstPlayer));

    // At half amplitude on every channel: no channel silenced, no level
    // meant for the other width.
    const qint64 secondPlayer = apps.play(alpha, std::nullopt, video, second);
    EXPECT_TRUE(settlesOnEveryChannelAt(secondPlayer, second, halfAmplitudeDecibels)) << describeChannels(secondPlayer);
    ASSERT_EQ(::kill(pid_t(app.processId()), SIGTERM), 0);
    EXPECT_EQ(app.waitForExit(), 0);
    EXPECT_TRUE(settlesOnEveryChannelAt(secondPlayer, second, 0.0)) << "its own level back: " << describeChannels(secondPlayer);
    apps.stop(secondPlayer);
    ASSERT_TRUE(hasEnded(secondPlayer));

    // The server remembers the full level evenly: the role's next streams,
    // of either width and of any application, play at it.
    EXPECT_TRUE(remembersFullLevel(server, videoKeys, std::nullopt));
    for (const QString &id : {alpha, beta}) {
        for (const int channels : {1, 2}) {
            const qint64 next = apps.play(id, std::nullopt, video, channels);
            EXPECT_TRUE(settlesOnEveryChannelAt(next, channels, 0.0))
                << id.toStdString() << " on " << channels << " channels: " << describeChannels(next);
            apps.stop(next);
            ASSERT_TRUE(hasEnded(next));
        }
    }
    EXPECT_TRUE(remembersFullLevel(server, videoKeys, std::nullopt));
}

TEST_P(OnEachServer, AStereoStreamAfterAMonoOneOfItsKeyPlaysEvenlyOnBothChannels)
{
    playOneStreamAfterAnotherOfOtherChannels({}, 1, 2);
}

// The server remembers a mono level for the role: the first stereo stream
// gets it as a mono level on two channels.
TEST_P(OnEachServer, AMonoStreamAfterAStereoOneOfItsKeyPlaysAtTheScaledLevel)
{
    playOneStreamAfterAnotherOfOtherChannels({65536}, 2, 1);
}

// The server remembers a level with its right channel silent, as a channel
// count that did not match left it: no one's own level, it plays evenly
// and the server comes to remember the level evenly.
TEST_P(OnEachServer, ARememberedLevelWithASilencedChannelPlaysEvenly)
{
    playOneStreamAfterAnotherOfOtherChannels({65536, 0}, 2, 1);
}

// The user gives the stereo stream that followed a mono one of its key a
// balance in another mixer: it is the own level, and the server remembers
// it as it is, not remapped to the mono stream's one channel, while the
// stream plays scaled and after the app quits: another player of the role
// gets the balance.
TEST_P(OnEachServer, ABalanceGivenAfterAMonoStreamOfTheKeyIsRememberedAsItIs)
{
    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);
    const qint64 mono = apps.play(alpha, std::nullopt, video, 1);
    ASSERT_TRUE(settlesOnEveryChannelAt(mono, 1, halfAmplitudeDecibels)) << describeChannels(mono);
    apps.stop(mono);
    ASSERT_TRUE(hasEndedHere(mono));
    const qint64 stereo = apps.play(alpha, std::nullopt, video, 2);
    ASSERT_TRUE(settlesOnEveryChannelAt(stereo, 2, halfAmplitudeDecibels)) << describeChannels(stereo);

    // Under the gain: the left channel at the full level, the right at half
    // the slider.
    const QList<double> balance{0.0, halfSliderDecibels};
    ASSERT_TRUE(PulseServer::setStreamVolume(PulseServer::stream(QStringLiteral("sink-inputs"), stereo)->index, {52016, 26008}));
    EXPECT_TRUE(settlesOnChannelsAt(stereo, {halfAmplitudeDecibels, halfSliderDecibels + halfAmplitudeDecibels}))
        << "not overwritten: " << describeChannels(stereo);
    const qint64 meanwhile = apps.play(beta, std::nullopt, video, 2);
    EXPECT_TRUE(settlesOnChannelsAt(meanwhile, balance)) << "another player meanwhile: " << describeChannels(meanwhile);
    apps.stop(meanwhile);
    ASSERT_TRUE(hasEnded(meanwhile));

    quitMixer();
    EXPECT_TRUE(settlesOnChannelsAt(stereo, balance)) << "the user's level without the gain: " << describeChannels(stereo);
    apps.stop(stereo);
    ASSERT_TRUE(hasEnded(stereo));
    const qint64 next = apps.play(beta, std::nullopt, video, 2);
    EXPECT_TRUE(settlesOnChannelsAt(next, balance)) << "another player afterwards: " << describeChannels(next);
}

// The record on disk holds own levels with the right channel silent (what a
// channel-count mismatch made of a level), for a stream left scaled and for
// the role: at the next start the stream gets its level on both channels,
// and so does the server's memory of the role.
TEST_P(OnEachServer, AnOwnLevelOnRecordWithASilencedChannelIsGivenBackEvenly)
{
    const qint64 player = apps.play(alpha, std::nullopt, video);
    ASSERT_TRUE(waitUntil([&] { return hasStream(player); }));
    const quint32 index = PulseServer::stream(QStringLiteral("sink-inputs"), player)->index;
    const QList<quint32> leftScaled{52016, 0};
    ASSERT_TRUE(PulseServer::setStreamVolume(index, leftScaled));
    ASSERT_TRUE(waitUntil([&] { return volumeOf(player) == leftScaled; }));
    QFile record(real.directory.filePath(QStringLiteral("stream-volumes.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QStringLiteral(R"({"streams":[{"index":%1,"processIdentifier":%2,"written":[52016,0],"own":[65536,0]}],)"
                                R"("applications":[{"key":"%3","channelMap":"front-left,front-right","own":[65536,0],"muted":false,)"
                                R"("written":[[52016,0]]}]})")
                     .arg(index)
                     .arg(player)
                     .arg(QString::fromUtf8(videoKeys.restore))
                     .toUtf8());
    record.close();

    ASSERT_TRUE(real.start());
    EXPECT_TRUE(settlesOnEveryChannelAt(player, 2, 0.0)) << describeChannels(player);
    EXPECT_TRUE(remembersFullLevel(server, videoKeys, 2));
    EXPECT_TRUE(waitUntil([&] { return !record.exists(); })) << "given back, nothing left on record";
    apps.stop(player);
    ASSERT_TRUE(hasEnded(player));
    const qint64 next = apps.play(beta, std::nullopt, video);
    EXPECT_TRUE(settlesOnEveryChannelAt(next, 2, 0.0)) << describeChannels(next);
}

// A stream that shows silence before its first real volume (pipewire-pulse
// shows every new stream so for a moment), then gets the scaled level Quib
// wrote to an earlier stream of its role, as the server restores it: it
// plays at its own level times the gain, not at silence.
TEST_P(OnEachServer, AStreamThatAppearsSilentIsScaledFromItsFirstRealLevel)
{
    ASSERT_TRUE(real.start());
    real.mixer->setGain(0.5, alpha);
    const qint64 first = apps.play(alpha, std::nullopt, music);
    ASSERT_TRUE(settlesAt(first, halfAmplitudeDecibels)) << decibelsOf(first).value_or(NAN);
    const QList<quint32> scaledLevel = volumeOf(first).value_or(QList<quint32>());
    ASSERT_EQ(scaledLevel.size(), 2);
    apps.stop(first);
    ASSERT_TRUE(hasEndedHere(first));
    EXPECT_TRUE(real.audio->finishRequests(std::chrono::seconds(2)));
    // Settled: no save of the stream's levels is still on its way.
    ASSERT_TRUE(remembersFullLevelForMusic(server));

    // The server gives the next music stream silence. PulseAudio takes it
    // written into its memory as a mixer writes it. WirePlumber 0.5 takes no
    // such entry; every version keeps the level a stream of the role had
    // last: there the other player's stream is silenced in another mixer
    // (once the server's restore has come), and ends.
    if (server.kind() == PulseServer::Kind::PipeWire) {
        const qint64 silenced = apps.play(beta, std::nullopt, music);
        ASSERT_TRUE(settlesAt(silenced, 0.0)) << decibelsOf(silenced).value_or(NAN);
        ASSERT_TRUE(PulseServer::setStreamVolume(PulseServer::stream(QStringLiteral("sink-inputs"), silenced)->index, {0, 0}));
        ASSERT_TRUE(waitUntil([&] {
            const WirePlumberFormat::Memory saved = server.wirePlumberMemory();
            return saved.error.isEmpty() && saved.channelVolumes.value(musicKeys.wirePlumber) == QList<double>{0.0, 0.0};
        })) << describe(server.wirePlumberMemory());
        apps.stop(silenced);
        ASSERT_TRUE(hasEndedHere(silenced));
    } else {
        ASSERT_TRUE(PulseServer::writeRestoreEntry({musicKeys.restore, {0, 0}}));
    }
    // The level is restored within the moment a server takes for it: seen
    // and written from here, not through programs that take their time to
    // start on a busy machine.
    const qint64 player = apps.play(alpha, std::nullopt, music);
    std::optional<quint32> index;
    ASSERT_TRUE(waitUntil([&] {
        for (const AudioStream &stream : real.audio->streams()) {
            if (stream.processIdentifier == player && stream.volume == QList<float>{0, 0})
                index = stream.index;
        }
        return index.has_value();
    }));
    ASSERT_TRUE(PulseServer::setStreamVolume(*index, scaledLevel));
    EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    EXPECT_TRUE(remembersFullLevelForMusic(server));
}

// The app's own sounds play through a child process of its own: never a row.
TEST_P(OnEachServer, TheAppsOwnSoundIsNoRow)
{
    ASSERT_TRUE(real.start());
    const qint64 other = apps.play(alpha);
    const Pacat ownSound(AudioStream::Direction::Playback);
    ASSERT_TRUE(waitUntil([&] {
        const QList<AudioStream> streams = real.audio->streams();
        return std::count_if(streams.begin(), streams.end(), [&](const AudioStream &stream) {
                   return stream.processIdentifier == ownSound.pid() || stream.processIdentifier == other;
               }) == 2;
    }));
    ASSERT_TRUE(waitUntil([&] {
        real.mixer->refresh();
        return !real.mixer->apps().isEmpty();
    }));
    QStringList listed;
    for (const AudioApp &app : real.mixer->apps())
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
    RealMixer real;
    ASSERT_TRUE(real.start());

    const qint64 player = apps.play(gamma);
    EXPECT_TRUE(waitUntil([&] {
        real.mixer->refresh();
        const QList<AudioApp> listed = real.mixer->apps();
        return listed.size() == 1 && listed.value(0).id == gamma && listed.value(0).name == QStringLiteral("Gama");
    }));
    real.mixer->setGain(0.5, gamma);
    EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN);
    real.mixer->releaseTaps();
    EXPECT_TRUE(real.audio->finishRequests(std::chrono::seconds(2)));
    EXPECT_TRUE(settlesAt(player, 0.0)) << decibelsOf(player).value_or(NAN);
}

// Where no systemd runs (containers, build machines) there are no seats for
// WirePlumber to watch: with the tests' own configuration it runs there all
// the same, and a music player is scaled as on a desktop.
TEST(OnPipeWire, WirePlumberRunsWhereNoLogindRuns)
{
    if (!PulseServer::canHideLogind())
        GTEST_SKIP() << "this process may not make a mount namespace to hide /run/systemd in";
    PulseServer server(PulseServer::Kind::PipeWire, PulseServer::Logind::Absent);
    ASSERT_TRUE(server.isReady()) << server.log().constData();
    SoundApps apps;
    apps.addApplication(alpha, QStringLiteral("Alfa"), Qt::red);
    RealMixer real;
    ASSERT_TRUE(real.start());

    const qint64 player = apps.play(alpha, std::nullopt, music);
    real.mixer->setGain(0.5, alpha);
    EXPECT_TRUE(settlesAt(player, halfAmplitudeDecibels)) << decibelsOf(player).value_or(NAN) << "\n" << server.log().constData();
}

// At login the sound server may start well after the app: it is found as
// its socket comes, and once it runs the saved gain applies, with no
// restart.
TEST(LateServer, AServerThatStartsTwentySecondsLaterIsFoundAndTheSavedGainApplies)
{
    QTemporaryDir directory;
    const QString socket = directory.filePath(QStringLiteral("pulse/native"));
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    SoundApps apps;
    apps.addApplication(alpha, QStringLiteral("Alfa"), Qt::red);
    ManualScheduler scheduler;
    JsonUserDefaults defaults{scheduler, directory.filePath(QStringLiteral("defaults.json"))};
    defaults.setObject(QStringLiteral("appVolumes"), QVariantMap{{alpha, 0.5}});
    LinuxWorkspace workspace;
    PulseAudioSystem audio(scheduler, directory.filePath(QStringLiteral("stream-volumes.json")));
    AudioMixer mixer(audio, workspace, defaults, scheduler, QCoreApplication::applicationPid());

    // The attempt due now has failed once the retry and the mixer's refresh
    // timer are both pending.
    const auto attemptsSettled = [&] { return waitUntil([&] { return scheduler.pendingCount() >= 2; }); };
    for (int second = 1; second <= 20; ++second) {
        ASSERT_TRUE(attemptsSettled()) << second;
        scheduler.advance(1);
    }
    ASSERT_TRUE(attemptsSettled());
    EXPECT_FALSE(mixer.isServerRunning());
    EXPECT_EQ(audio.connectionState(), AudioSystem::ConnectionState::Failed);

    PulseServer server(PulseServer::Kind::PulseAudio, PulseServer::Logind::AsOnThisMachine, socket);
    ASSERT_TRUE(server.isReady()) << server.log().constData();
    const qint64 player = apps.play(alpha, std::nullopt, music);
    ASSERT_TRUE(waitUntil([&] { return hasStream(player); }));
    for (int second = 21; second <= 40 && audio.connectionState() != AudioSystem::ConnectionState::Ready; ++second) {
        scheduler.advance(1);
        waitUntil([&] { return audio.connectionState() == AudioSystem::ConnectionState::Ready || scheduler.pendingCount() >= 2; });
    }
    ASSERT_EQ(audio.connectionState(), AudioSystem::ConnectionState::Ready);
    EXPECT_TRUE(mixer.isServerRunning());
    EXPECT_TRUE(waitUntil([&] {
        scheduler.advance(AudioMixer::backgroundRefreshInterval.count() / 1000.0);
        return std::abs(decibelsOf(player).value_or(NAN) - halfAmplitudeDecibels) < 0.05;
    })) << decibelsOf(player).value_or(NAN);
    EXPECT_TRUE(waitUntil([&] {
        scheduler.advance(0);
        return mixer.systemVolume().device() == QStringLiteral("speakers") && mixer.systemVolume().isAvailable();
    })) << "the output is found too";
}
