// The sound player's processes on a private sound server: each play of a
// sound replaces its one player, and every player that ends is reaped.

#include "Platform/Linux/Sound/ProcessSoundPlayer.h"
#include "PulseServer.h"
#include "SilenceFile.h"
#include "Wait.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// This process's children, ended or not, named `name`.
QList<qint64> childrenNamed(const QString &name)
{
    QList<qint64> found;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromUtf8(stat.readAll());
        // pid (comm) state ppid ...
        const qsizetype open = line.indexOf(u'(');
        const qsizetype close = line.lastIndexOf(u')');
        if (open < 0 || close < open)
            continue;
        const QStringList rest = line.mid(close + 2).split(u' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest.at(1) == self)
            found.append(pid);
    }
    return found;
}

QList<qint64> streamProcesses()
{
    QList<qint64> pids;
    for (const PulseServer::Stream &stream : PulseServer::streams(QStringLiteral("sink-inputs")))
        pids.append(stream.processIdentifier);
    return pids;
}

class ProcessSoundPlayerComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isReady()) << server.log().constData();
        ASSERT_TRUE(sounds.isValid());
        ASSERT_TRUE(writeSilenceFile(sounds.filePath(QStringLiteral("Long.wav")), 60));
        ASSERT_TRUE(writeSilenceFile(sounds.filePath(QStringLiteral("Other.wav")), 60));
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty()) << "paplay is missing (Debian package pulseaudio-utils)";
    }

    PulseServer server;
    QTemporaryDir sounds;
    std::unique_ptr<ProcessSoundPlayer> player = std::make_unique<ProcessSoundPlayer>(QStringList{sounds.path()});
};

} // namespace

TEST_F(ProcessSoundPlayerComponentTest, PlayingAgainReplacesTheOnePlayerAndReapsTheOldOne)
{
    const std::shared_ptr<SoundPlayer::Sound> sound = player->load(QStringLiteral("Long"));
    ASSERT_TRUE(sound);
    EXPECT_FALSE(player->load(QStringLiteral("Missing")));

    sound->play();
    ASSERT_TRUE(waitUntil([] { return streamProcesses().size() == 1; }));
    const qint64 first = streamProcesses().first();

    sound->stop();
    sound->play();
    ASSERT_TRUE(waitUntil([&] { return streamProcesses().size() == 1 && streamProcesses().first() != first; }));
    EXPECT_TRUE(waitUntil([&] { return !childrenNamed(QStringLiteral("paplay")).contains(first); })) << "the first player is reaped";
    EXPECT_EQ(childrenNamed(QStringLiteral("paplay")), streamProcesses());

    sound->stop();
    EXPECT_TRUE(waitUntil([] { return streamProcesses().isEmpty() && childrenNamed(QStringLiteral("paplay")).isEmpty(); }));
}

// Many requests in a row, as a burst of alerts would hand over without the
// app's own limit: one player sounds in the end, none is left over, and a
// second sound plays beside it.
TEST_F(ProcessSoundPlayerComponentTest, ABurstOfRequestsLeavesOnePlayerPerSound)
{
    const std::shared_ptr<SoundPlayer::Sound> sound = player->load(QStringLiteral("Long"));
    const std::shared_ptr<SoundPlayer::Sound> other = player->load(QStringLiteral("Other"));
    ASSERT_TRUE(sound && other);
    for (int request = 0; request < 200; ++request) {
        sound->stop();
        sound->play();
    }
    other->play();
    EXPECT_TRUE(waitUntil([] { return streamProcesses().size() == 2 && childrenNamed(QStringLiteral("paplay")).size() == 2; }))
        << streamProcesses().size() << " streams, " << childrenNamed(QStringLiteral("paplay")).size() << " players";
}

TEST_F(ProcessSoundPlayerComponentTest, PlayersEndWithThePlayer)
{
    std::shared_ptr<SoundPlayer::Sound> sound = player->load(QStringLiteral("Long"));
    sound->play();
    ASSERT_TRUE(waitUntil([] { return streamProcesses().size() == 1; }));

    // Whichever goes last, the player or a sound it gave, ends the players;
    // a sound keeps working while it lives.
    player.reset();
    sound->play();
    ASSERT_TRUE(waitUntil([&] { return streamProcesses().size() == 1 && childrenNamed(QStringLiteral("paplay")).size() == 1; }));
    sound.reset();
    EXPECT_TRUE(childrenNamed(QStringLiteral("paplay")).isEmpty()) << "killed and reaped before the last owner is gone";
    EXPECT_TRUE(waitUntil([] { return streamProcesses().isEmpty(); }));
}
