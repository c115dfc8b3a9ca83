#include "Monitors/FocusMonitor.h"
#include "Root/AppModel.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/FocusFiles.h"
#include "Platform/Linux/GSettingsFocusWriter.h"
#include "Fifo.h"
#include "GnomeShowBanners.h"
#include "QtPrinters.h"
#include "TestWorker.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The desktop's settings live in a key file of this test's own, which the
// `gsettings` tool (another process, as the desktop's settings panel would
// be) changes and the writer's settings object follows.
class GSettingsFocusWriterComponentTest : public ::testing::Test {
protected:
    // The process's settings backend is picked once, with the folder of the
    // first settings object: every test shares it, and sets the switch it
    // starts from.
    static void SetUpTestSuite()
    {
        static QTemporaryDir configuration;
        qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    std::optional<QString> activeMode() const { return FocusMonitor::activeModeIdentifier(folder()); }
    QString folder() const { return data.path() + QStringLiteral("/focus"); }

    QTemporaryDir data;
};

} // namespace

TEST_F(GSettingsFocusWriterComponentTest, WritesTheDesktopsSwitchAtOnceAndOnEachChange)
{
    ASSERT_TRUE(setShowBanners(false));
    GSettingsFocusWriter writer(folder());
    ASSERT_TRUE(waitUntil([&] { return activeMode() == FocusFiles::doNotDisturbIdentifier(); }));
    EXPECT_EQ(FocusMonitor::modeInfo(folder(), FocusFiles::doNotDisturbIdentifier()),
              (FocusMonitor::ModeInfo{QStringLiteral("Foco"), QStringLiteral("moon.fill")}));

    ASSERT_TRUE(setShowBanners(true));
    EXPECT_TRUE(waitUntil([&] { return activeMode() == std::nullopt; }));
    ASSERT_TRUE(setShowBanners(false));
    EXPECT_TRUE(waitUntil([&] { return activeMode() == FocusFiles::doNotDisturbIdentifier(); }));
}

TEST_F(GSettingsFocusWriterComponentTest, TheMonitorAnnouncesTheDesktopsDoNotDisturb)
{
    FakePlatform platform;
    AppModel model{platform.services()};
    ASSERT_TRUE(setShowBanners(true));
    GSettingsFocusWriter writer(folder());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folder() + QStringLiteral("/Assertions.json")) && !activeMode(); }));
    TestWorker reads(Worker::Runs::onItsThread);
    FocusMonitor monitor(model, folder(), reads.handOver());
    ASSERT_TRUE(reads.runAll());
    ASSERT_TRUE(monitor.hasAccess());
    ASSERT_EQ(monitor.activeName(), std::nullopt);

    ASSERT_TRUE(setShowBanners(false));
    ASSERT_TRUE(waitUntil([&] { return platform.scheduler.pendingCount() > 0 && activeMode(); }));
    platform.scheduler.advance(FocusMonitor::readDelay);
    ASSERT_TRUE(reads.runAll());
    EXPECT_EQ(monitor.activeName(), QStringLiteral("Foco"));
    ASSERT_TRUE(model.alerts.current());
    EXPECT_EQ(model.alerts.current()->symbol, QStringLiteral("moon.fill"));
    EXPECT_EQ(model.alerts.current()->trailing, QStringLiteral("On"));
}

// A monitor started with the app finds the folder at once, and a start
// with the desktop's switch as it was leaves the files as they are, so
// nobody watching them takes it for a change.
TEST_F(GSettingsFocusWriterComponentTest, MakesTheFolderAtOnceAndRewritesNothingUnchanged)
{
    ASSERT_TRUE(setShowBanners(false));
    const QString assertions = folder() + QStringLiteral("/Assertions.json");
    {
        GSettingsFocusWriter writer(folder());
        EXPECT_TRUE(QFileInfo(folder()).isDir());
        ASSERT_TRUE(waitUntil([&] { return activeMode() == FocusFiles::doNotDisturbIdentifier(); }));
    }
    struct stat first{};
    ASSERT_EQ(::stat(QFile::encodeName(assertions).constData(), &first), 0);
    {
        GSettingsFocusWriter writer(folder());
    }
    struct stat second{};
    ASSERT_EQ(::stat(QFile::encodeName(assertions).constData(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(activeMode(), FocusFiles::doNotDisturbIdentifier());
}

// A FIFO put in place of a Focus file is neither waited on (which would hold
// the writer, and the app's exit, for good) nor kept: the file written takes
// its place.
TEST_F(GSettingsFocusWriterComponentTest, AFifoInPlaceOfAFocusFileIsReplaced)
{
    ASSERT_TRUE(setShowBanners(false));
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString assertions = folder() + QStringLiteral("/Assertions.json");
    Fifo fifo(assertions);
    ASSERT_TRUE(fifo.isCreated());
    GSettingsFocusWriter writer(folder());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(assertions).isFile(); })) << "the writer waits on the FIFO";
    EXPECT_EQ(activeMode(), FocusFiles::doNotDisturbIdentifier());
}

// Without GNOME's notification settings nothing tells the Focus state: the
// folder is not made, so the Focus page says what Quib needs instead of
// reading an empty folder as "no Focus". GLib reads the schemas once per
// process, so each writer runs in a process of its own.
TEST_F(GSettingsFocusWriterComponentTest, WithoutTheDesktopsSchemaNoFolderIsMade)
{
    const auto runWriter = [](const QString &folder, const QProcessEnvironment &environment) {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib-focus-writer-probe"), {folder});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    const QString withSchema = data.path() + QStringLiteral("/with-schema");
    ASSERT_TRUE(runWriter(withSchema, environment));
    EXPECT_TRUE(QFileInfo(withSchema + QStringLiteral("/Assertions.json")).isFile()) << "the schema is found where it is installed";

    QTemporaryDir noSchemas;
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), noSchemas.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), noSchemas.path());
    environment.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
    const QString withoutSchema = data.path() + QStringLiteral("/without-schema");
    ASSERT_TRUE(runWriter(withoutSchema, environment));
    EXPECT_FALSE(QFileInfo::exists(withoutSchema));
}
