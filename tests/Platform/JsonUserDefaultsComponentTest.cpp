#include "DiskFaults.h"
#include "LogCapture.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "QtPrinters.h"
#include "Wait.h"
#include "Support/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

// A setting changed right before the process ends by a termination signal
// is in the file afterwards, though its write was still waiting: the signal
// ends the event loop, and the settings store writes what is pending as it
// goes.
TEST(JsonUserDefaultsQuit, AChangeRightBeforeATerminationSignalIsKept)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString width = QString::number(120 + signal);
        process.start(QStringLiteral(QUIB_BINARY_DIR "/bin/quib-settings-change"), {width, QString::number(signal)});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);

        QFile file(folder.filePath(QStringLiteral("quib/defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(u"openWidth").toDouble(), width.toDouble());
    }
}

namespace {

// A settings file on a disk that can be made to refuse writes: a small
// disk to fill, or a temporary folder under a file size limit.
class JsonUserDefaultsDiskFaultTest : public ::testing::TestWithParam<DiskFault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        if (GetParam() == DiskFault::fullDisk && !disk.isMounted())
            GTEST_SKIP() << "mounting a small disk needs root";
        const QString root = GetParam() == DiskFault::fullDisk ? disk.path() : folder.path();
        path = root + QStringLiteral("/quib/defaults.json");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quib")));
    }
    void writeSettings(const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }
    // Makes the disk refuse what is written from now on.
    void refuseWrites()
    {
        if (GetParam() == DiskFault::fullDisk)
            ASSERT_TRUE(disk.fill());
        else
            limit = std::make_unique<FileSizeLimit>(16);
    }
    void acceptWrites()
    {
        limit.reset();
        disk.release();
    }

    SmallDisk disk;
    QTemporaryDir folder;
    std::unique_ptr<FileSizeLimit> limit;
    QString path;
};

QByteArray contents(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

// A change the disk cannot take (full, or refusing part of the data) leaves
// defaults.json as it was, with no empty backup that would stop a real one,
// and says so once; with room again, the next change writes both.
TEST_P(JsonUserDefaultsDiskFaultTest, AChangeTheDiskRefusesLeavesTheFileWholeAndSaysSo)
{
    const QString backup = path + QStringLiteral(".backup");
    const QByteArray original = "{\"handEdited\": \"yes\", \"openWidth\": 150}";
    ASSERT_NO_FATAL_FAILURE(writeSettings(original));
    ManualScheduler scheduler;
    JsonUserDefaults defaults(scheduler, path);
    {
        const LogCapture log;
        ASSERT_NO_FATAL_FAILURE(refuseWrites());
        defaults.setObject(QStringLiteral("songPeek"), false);
        defaults.synchronize();
        acceptWrites();

        EXPECT_EQ(contents(path), original);
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_EQ(log.messages(QStringLiteral("Quib: could not write the settings file ") + path).size(), 1);
    }
    EXPECT_EQ(defaults.object(QStringLiteral("songPeek")), QVariant(false));
    // The write's result comes back on the main thread.
    ASSERT_TRUE(waitUntil([&] { return defaults.writeFailure().has_value(); }));
    EXPECT_EQ(defaults.writeFailure()->kind, GetParam() == DiskFault::fullDisk ? FileError::Kind::noSpace : FileError::Kind::tooLarge);
    // The first step that failed: keeping a copy of the file.
    EXPECT_EQ(defaults.writeFailure()->path, backup);

    defaults.setObject(QStringLiteral("openWidth"), 160.0);
    defaults.synchronize();
    EXPECT_TRUE(waitUntil([&] { return !defaults.writeFailure(); }));
    EXPECT_EQ(QJsonDocument::fromJson(contents(path)).object(), QJsonObject({{QStringLiteral("handEdited"), QStringLiteral("yes")},
                                                                             {QStringLiteral("openWidth"), 160.0},
                                                                             {QStringLiteral("songPeek"), false}}));
    EXPECT_EQ(contents(backup), original);
}

INSTANTIATE_TEST_SUITE_P(Faults, JsonUserDefaultsDiskFaultTest, ::testing::Values(DiskFault::fullDisk, DiskFault::fileSizeLimit), diskFaultName);

// An unreadable file that the disk cannot copy aside is said to be so, with
// no copy, and is left as it is by every change until a copy can be made.
TEST_P(JsonUserDefaultsDiskFaultTest, AnUnreadableFileTheDiskCannotCopyIsLeftAsItIs)
{
    const QByteArray broken = "{\"handEdited\": \"yes\", \"openWidth\": 150,}";
    ASSERT_NO_FATAL_FAILURE(writeSettings(broken));
    ManualScheduler scheduler;
    ASSERT_NO_FATAL_FAILURE(refuseWrites());
    const LogCapture log;
    JsonUserDefaults defaults(scheduler, path);
    ASSERT_TRUE(waitUntil([&] { return defaults.unreadableFile().has_value(); }));
    EXPECT_EQ(defaults.unreadableFile(), (UserDefaults::UnreadableFile{path, std::nullopt}));
    defaults.setObject(QStringLiteral("songPeek"), false);
    defaults.synchronize();
    EXPECT_EQ(contents(path), broken);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".broken")));
    EXPECT_EQ(log.messages(QStringLiteral("Quib: could not keep a copy of the unreadable settings file ") + path).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return defaults.writeFailure().has_value(); }));

    acceptWrites();
    defaults.setObject(QStringLiteral("openWidth"), 160.0);
    defaults.synchronize();
    EXPECT_EQ(contents(path + QStringLiteral(".broken")), broken);
    EXPECT_EQ(QJsonDocument::fromJson(contents(path)).object(), QJsonObject({{QStringLiteral("openWidth"), 160.0}, {QStringLiteral("songPeek"), false}}));
}
