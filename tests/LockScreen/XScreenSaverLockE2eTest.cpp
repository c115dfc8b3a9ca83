// The real app under Xvfb with the real xscreensaver (6.06 on Debian 12,
// 6.09 on Debian 13), which tells of its lock only on the X display: its
// lock shows the lock-screen player, and its end takes it away.

#include "CompositorUser.h"
#include "LockScreenAppTest.h"
#include "Wait.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

// xscreensaver never locks for root: a root test runs it as a user of its
// own, in a home folder of its own.
class XScreenSaverLockE2eTest : public LockScreenAppTest {
protected:
    static constexpr const char *lockerUser = "quib-locker";

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xscreensaver")).isEmpty())
            GTEST_SKIP() << "xscreensaver is not installed (scripts/test-packages.txt lists it)";
        ASSERT_NO_FATAL_FAILURE(LockScreenAppTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(startScreenSaver());
    }

    void TearDown() override
    {
        endProcess(screenSaver, 5000);
        LockScreenAppTest::TearDown();
    }

    void startScreenSaver()
    {
        ASSERT_TRUE(home.isValid());
        if (::geteuid() == 0) {
            QByteArray errors;
            user = CompositorUser::find(lockerUser, errors);
            ASSERT_TRUE(user) << errors.constData();
            ASSERT_TRUE(user->own(home.path()));
            screenSaver.setChildProcessModifier([owner = *user] { owner.become(CompositorUser::Rights::none); });
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("HOME"), home.path());
        // Its helper for logind's signals finds no system bus and ends,
        // rather than joining the machine's.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home.path()));
        screenSaver.setProcessEnvironment(environment);
        screenSaver.setProcessChannelMode(QProcess::ForwardedChannels);
        screenSaver.start(QStringLiteral("xscreensaver"), {QStringLiteral("-no-splash")});
        ASSERT_TRUE(screenSaver.waitForStarted(5000));
        // The daemon answers once its window is on the display.
        ASSERT_TRUE(waitUntil([&] { return command(QStringLiteral("-time")); }, 10000)) << "xscreensaver started";
    }

    // Sends xscreensaver-command's `word` to the daemon; whether it was taken.
    bool command(const QString &word) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("xscreensaver-command"), {word});
        return waitForEnd(process, 10000) && process.exitCode() == 0;
    }

    QTemporaryDir home;
    std::optional<CompositorUser> user;
    QProcess screenSaver;
};

} // namespace

// Unlocking asks for the user's password, which a test user has none of.
// The daemon ends instead (SIGTERM while locked: it stops its hacks and
// exits), leaving the root's status at LOCK: the app takes the end of the
// daemon's window for the end of the lock.
TEST_F(XScreenSaverLockE2eTest, ItsLockShowsThePlayerUntilTheDaemonEnds)
{
    ASSERT_TRUE(command(QStringLiteral("-lock")));
    EXPECT_TRUE(waitUntil([&] { return playerWindowMapped(); }, 8000)) << "a 440 × 640 window at the place of the player";

    ASSERT_EQ(::kill(pid_t(screenSaver.processId()), SIGTERM), 0);
    // It ends by its own signal.
    ASSERT_TRUE(waitUntil([&] { return screenSaver.state() == QProcess::NotRunning; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return cardGone() && !playerWindowMapped(); }, 8000)) << "the white desktop where the card was";
}
