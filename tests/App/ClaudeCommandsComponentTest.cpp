#include "Agent/ClaudeUsageStore.h"
#include "App/CommandLineTool.h"

#include "PrivateBus.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

TEST(RunShell, RelaysStandardOutputOnlyWhateverTheInputSize)
{
    EXPECT_EQ(CommandLineTool::runShell(QStringLiteral("printf 'a\\tb'; echo erro >&2; exit 3"), "ignored"), "a\tb");
    // Far more than a pipe holds, both ways: no deadlock.
    const QByteArray big(8 * 1024 * 1024, 'x');
    EXPECT_EQ(CommandLineTool::runShell(QStringLiteral("cat"), big), big);
    // A child that reads nothing and ends early must not take this process
    // down with SIGPIPE.
    EXPECT_EQ(CommandLineTool::runShell(QStringLiteral("echo cedo"), big), "cedo\n");
    EXPECT_EQ(CommandLineTool::runShell(QStringLiteral("head -c 3"), big), "xxx");
    EXPECT_EQ(CommandLineTool::runShell(QStringLiteral("exit 0"), QByteArray()), QByteArray());
}

// The real `quib` executable, as the agent runs it, on a private bus and
// with its own data and config folders.
class AgentCommandProcess : public ::testing::Test {
protected:
    QProcess *start(const QStringList &arguments, const QByteArray &input)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib"), arguments);
        process.write(input);
        process.closeWriteChannel();
        return &process;
    }

    PrivateBus bus;
    QTemporaryDir home;
    QProcess process;
};

TEST_F(AgentCommandProcess, StatusLineWritesTheSnapshotAndRelaysThePreviousCommand)
{
    ASSERT_TRUE(bus.isRunning());
    QDir().mkpath(home.path() + QStringLiteral("/config/quib"));
    QFile defaults(home.path() + QStringLiteral("/config/quib/defaults.json"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"claudePreviousStatusLine":"printf 'antes: '; cat"})");
    defaults.close();

    const QByteArray input = R"({"model":{"display_name":"Opus"},"rate_limits":{"five_hour":{"used_percentage":12}}})";
    start({QStringLiteral("claude-statusline")}, input);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), "antes: " + input);
    const auto snapshot = ClaudeUsageStore::read(home.path() + QStringLiteral("/data/quib/claude-usage.json"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fiveHour->used, 12);
}

TEST_F(AgentCommandProcess, HookEndsWithZeroAndSaysNothingOnBadInput)
{
    ASSERT_TRUE(bus.isRunning());
    start({QStringLiteral("claude-hook")}, "{\"hook_event_name\":\"Stop\",\"transcript_path\":");
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
}

// A session started without HOME or any XDG variable: the command keeps its
// files in the home folder the password database gives (a stand-in database
// through nss_wrapper names a temporary one), not under "/".
TEST(AgentCommandWithoutHome, KeepsItsFilesInTheUsersHomeFolder)
{
    const QString wrapper = QStringLiteral(QUIB_NSS_WRAPPER);
    if (wrapper.isEmpty())
        GTEST_SKIP() << "libnss-wrapper was not found when this build was configured";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString passwd = folder.filePath(QStringLiteral("passwd"));
    const QString group = folder.filePath(QStringLiteral("group"));
    const QByteArray user = QByteArray::number(::getuid());
    const QByteArray primaryGroup = QByteArray::number(::getgid());
    for (const auto &[file, line] : {std::pair{passwd, "tester:x:" + user + ':' + primaryGroup + ":Tester:" + QFile::encodeName(home) + ":/bin/sh\n"},
                                     std::pair{group, "tester:x:" + primaryGroup + ":\n"}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(line);
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("LD_PRELOAD"), wrapper);
    environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), passwd);
    environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), group);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib"), {QStringLiteral("claude-statusline")});
    process.write(R"({"rate_limits":{"five_hour":{"used_percentage":34}}})");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);

    const auto snapshot = ClaudeUsageStore::read(home + QStringLiteral("/.local/share/quib/claude-usage.json"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fiveHour->used, 34);
}
