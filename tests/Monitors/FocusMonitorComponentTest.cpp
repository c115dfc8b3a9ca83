#include "Monitors/FocusMonitor.h"
#include "Root/AppModel.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/FocusFiles.h"
#include "QtPrinters.h"
#include "Support/AtomicFile.h"
#include "Fifo.h"
#include "LogCapture.h"
#include "TestWorker.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUIB_TEST_FIXTURES "/focus/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A monitor watching a real folder: the file system reports the changes.
// Reads run on the monitor's worker, as in the app; the test waits for them
// and their results after each step.
class FocusMonitorComponentTest : public ::testing::Test {
protected:
    FocusMonitorComponentTest()
    {
        fill(folder(), "assertions-work.json");
        monitor.emplace(model, folder(), reads.handOver());
        EXPECT_TRUE(reads.runAll());
    }

    static void fill(const QString &path, const char *assertions)
    {
        ASSERT_TRUE(AtomicFile::write(path + QStringLiteral("/ModeConfigurations.json"), fixture("ModeConfigurations.json")));
        ASSERT_TRUE(AtomicFile::write(path + QStringLiteral("/Assertions.json"), fixture(assertions)));
    }
    // Waits until the file system's reports have armed `count` timers.
    bool waitForPending(int count) { return waitUntil([&] { return platform.scheduler.pendingCount() >= count; }); }
    void advance(double seconds)
    {
        platform.scheduler.advance(seconds);
        ASSERT_TRUE(reads.runAll());
    }
    QString folder() const { return directory.path() + QStringLiteral("/focus"); }
    std::optional<QString> alertTrailing() const
    {
        const std::optional<NotchAlert> alert = model.alerts.current();
        return alert ? alert->trailing : std::nullopt;
    }

    QTemporaryDir directory;
    FakePlatform platform;
    AppModel model{platform.services()};
    TestWorker reads{Worker::Runs::onItsThread};
    std::optional<FocusMonitor> monitor;
};

} // namespace

TEST_F(FocusMonitorComponentTest, AReplacedFileIsReadAfterTheDelay)
{
    ASSERT_EQ(monitor->activeName(), QStringLiteral("Trabalho"));
    ASSERT_EQ(platform.scheduler.pendingCount(), 0);
    ASSERT_TRUE(AtomicFile::write(folder() + QStringLiteral("/Assertions.json"), fixture("assertions-sleep.json")));
    ASSERT_TRUE(waitForPending(1));
    advance(FocusMonitor::readDelay);
    EXPECT_EQ(monitor->activeName(), QStringLiteral("Sono"));
    EXPECT_EQ(alertTrailing(), QStringLiteral("On"));
}

TEST_F(FocusMonitorComponentTest, ADeletedFolderIsWaitedForAndWatchedAgain)
{
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    ASSERT_TRUE(waitForPending(2)) << "a read and the retry";
    advance(FocusMonitor::readDelay);
    EXPECT_EQ(monitor->activeName(), std::nullopt);
    EXPECT_EQ(alertTrailing(), QStringLiteral("Off"));
    advance(FocusMonitor::retryInterval);
    EXPECT_FALSE(monitor->hasAccess());

    fill(folder(), "assertions-none.json");
    advance(FocusMonitor::retryInterval);
    ASSERT_TRUE(monitor->hasAccess());

    // The new folder is the one watched.
    ASSERT_TRUE(AtomicFile::write(folder() + QStringLiteral("/Assertions.json"), fixture("assertions-sleep.json")));
    ASSERT_TRUE(waitForPending(1));
    advance(FocusMonitor::readDelay);
    EXPECT_EQ(monitor->activeName(), QStringLiteral("Sono"));
    EXPECT_EQ(alertTrailing(), QStringLiteral("On"));
}

TEST_F(FocusMonitorComponentTest, AFolderReplacedByAnotherIsFollowed)
{
    const QString aside = directory.path() + QStringLiteral("/old");
    ASSERT_TRUE(QDir().rename(folder(), aside));
    fill(folder(), "assertions-sleep.json");
    ASSERT_TRUE(waitForPending(2)) << "a read and the retry";
    advance(FocusMonitor::retryInterval);
    EXPECT_TRUE(monitor->hasAccess());
    EXPECT_EQ(monitor->activeName(), QStringLiteral("Sono"));

    // Only the folder now in place counts.
    ASSERT_TRUE(AtomicFile::write(aside + QStringLiteral("/Assertions.json"), fixture("assertions-none.json")));
    ASSERT_TRUE(AtomicFile::write(folder() + QStringLiteral("/Assertions.json"), fixture("assertions-work.json")));
    ASSERT_TRUE(waitForPending(1));
    advance(FocusMonitor::readDelay);
    EXPECT_EQ(monitor->activeName(), QStringLiteral("Trabalho"));
    EXPECT_EQ(platform.scheduler.pendingCount(), 1) << "only the alert's hide is left";
}

// Another program may put a FIFO in place of the assertions. On the monitor's
// own worker, as in the app, the read neither waits on it (which would hold
// the worker for good, and the app's exit with it) nor counts it:
// there is no Focus until a real file takes its place.
TEST(FocusMonitorFifoTest, AFifoInPlaceOfTheAssertionsIsRefusedAndItsReplacementRead)
{
    QTemporaryDir directory;
    const QString folder = directory.path() + QStringLiteral("/focus");
    ASSERT_TRUE(AtomicFile::write(folder + QStringLiteral("/ModeConfigurations.json"), fixture("ModeConfigurations.json")));
    const QString assertions = folder + QStringLiteral("/Assertions.json");
    Fifo fifo(assertions);
    ASSERT_TRUE(fifo.isCreated());
    LogCapture log;
    FakePlatform platform;
    AppModel model{platform.services()};
    TestWorker reads(Worker::Runs::onItsThread);
    FocusMonitor monitor(model, folder, reads.handOver());

    ASSERT_TRUE(reads.runAll()) << "the read waits on the FIFO";
    EXPECT_TRUE(monitor.hasAccess());
    EXPECT_EQ(monitor.activeName(), std::nullopt);
    EXPECT_EQ(log.messages(QStringLiteral("Quib: ") + assertions + QStringLiteral(" is not a regular file")).size(), 1);

    ASSERT_TRUE(AtomicFile::write(assertions, fixture("assertions-sleep.json")));
    ASSERT_TRUE(waitUntil([&] { return platform.scheduler.pendingCount() >= 1; }));
    platform.scheduler.advance(FocusMonitor::readDelay);
    ASSERT_TRUE(reads.runAll());
    EXPECT_EQ(monitor.activeName(), QStringLiteral("Sono"));
    const std::optional<NotchAlert> alert = model.alerts.current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->trailing, QStringLiteral("On"));
}
