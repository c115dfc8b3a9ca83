#include "Support/AtomicFile.h"
#include "DiskFaults.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }
    static void put(const QString &file, const QByteArray &contents, mode_t mode = 0644)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(contents), contents.size());
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }
    static QByteArray contents(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static std::optional<mode_t> mode(const QString &file)
    {
        struct stat status {};
        if (::stat(QFile::encodeName(file).constData(), &status) != 0)
            return std::nullopt;
        return status.st_mode & 0777;
    }
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

private:
    QTemporaryDir m_folder;
};

} // namespace

// A write that did not reach the file whole (the disk refused part of it) is
// a failure: the old file stays as it was and no temporary file is left.
TEST_F(AtomicFileTest, AWriteCutShortFailsAndLeavesTheOldFile)
{
    const QByteArray original = "{\"openWidth\": 150}";
    put(path(QStringLiteral("defaults.json")), original);
    const QByteArray longer(4000, 'x');
    FileError error;
    {
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(AtomicFile::write(path(QStringLiteral("defaults.json")), longer, &error));
    }
    EXPECT_EQ(error.kind, FileError::Kind::tooLarge);
    EXPECT_EQ(error.description(), QStringLiteral("cannot write %1: File too large").arg(path(QStringLiteral("defaults.json"))));
    EXPECT_EQ(contents(path(QStringLiteral("defaults.json"))), original);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("defaults.json")});

    EXPECT_TRUE(AtomicFile::write(path(QStringLiteral("defaults.json")), longer, &error)) << error.description().toStdString();
    EXPECT_EQ(contents(path(QStringLiteral("defaults.json"))), longer);
}

TEST_F(AtomicFileTest, AReplacementKeepsTheOldModeAndANewFileIsPrivate)
{
    const mode_t previousMask = ::umask(022);
    put(path(QStringLiteral("shared.json")), "old", 0640);
    put(path(QStringLiteral("private.json")), "old", 0600);
    EXPECT_TRUE(AtomicFile::write(path(QStringLiteral("shared.json")), "new"));
    EXPECT_TRUE(AtomicFile::write(path(QStringLiteral("private.json")), "new"));
    EXPECT_TRUE(AtomicFile::write(path(QStringLiteral("folder/created.json")), "new"));
    ::umask(previousMask);

    EXPECT_EQ(mode(path(QStringLiteral("shared.json"))), 0640);
    EXPECT_EQ(mode(path(QStringLiteral("private.json"))), 0600);
    EXPECT_EQ(mode(path(QStringLiteral("folder/created.json"))), 0600);
    EXPECT_EQ(contents(path(QStringLiteral("folder/created.json"))), "new");
}

TEST_F(AtomicFileTest, AWriteThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    put(path(QStringLiteral("real.json")), "old", 0600);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.json")), path(QStringLiteral("link.json"))));
    EXPECT_TRUE(AtomicFile::write(path(QStringLiteral("link.json")), "new"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.json"))).isSymLink());
    EXPECT_EQ(contents(path(QStringLiteral("real.json"))), "new");
    EXPECT_EQ(mode(path(QStringLiteral("real.json"))), 0600);
}

// A backup is a whole copy with the original's mode (the agent's settings
// can hold tokens in a 0600 file). One already there is kept, unless it is
// the empty file an earlier failed write left where the original has data.
TEST_F(AtomicFileTest, BackupsAreWholeCopiesMadeOnce)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> original;
        std::optional<QByteArray> backupBefore;
        std::optional<QByteArray> backupAfter;
    };
    const Case cases[] = {
        {"MadeFromTheOriginal", QByteArray("{\"env\": {\"TOKEN\": \"x\"}}"), std::nullopt, QByteArray("{\"env\": {\"TOKEN\": \"x\"}}")},
        {"AnEarlierBackupIsKept", QByteArray("{\"now\": 2}"), QByteArray("{\"then\": 1}"), QByteArray("{\"then\": 1}")},
        {"AnEmptyBackupOfAFileWithDataIsMadeAgain", QByteArray("{\"now\": 2}"), QByteArray(), QByteArray("{\"now\": 2}")},
        {"AnEmptyBackupOfAnEmptyFileIsWhole", QByteArray(), QByteArray(), QByteArray()},
        {"NothingToBackUp", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString original = path(QString::fromLatin1(test.name) + QStringLiteral(".json"));
        const QString backup = original + QStringLiteral(".backup");
        if (test.original)
            put(original, *test.original, 0600);
        if (test.backupBefore)
            put(backup, *test.backupBefore, 0644);
        FileError error;
        EXPECT_TRUE(AtomicFile::backUpOnce(original, backup, &error)) << error.description().toStdString();
        EXPECT_EQ(QFileInfo::exists(backup), test.backupAfter.has_value());
        if (test.backupAfter) {
            EXPECT_EQ(contents(backup), *test.backupAfter);
        }
        if (test.backupAfter && !test.backupBefore) {
            EXPECT_EQ(mode(backup), 0600);
        }
    }
}

// A backup that could not be written whole is no backup: the next attempt,
// with room on the disk, makes it.
TEST_F(AtomicFileTest, ABackupCutShortFailsAndIsMadeNextTime)
{
    const QByteArray original(3000, 'o');
    put(path(QStringLiteral("settings.json")), original, 0600);
    const QString backup = path(QStringLiteral("settings.json.quib-backup"));
    {
        const FileSizeLimit limit(1000);
        FileError error;
        EXPECT_FALSE(AtomicFile::backUpOnce(path(QStringLiteral("settings.json")), backup, &error));
        EXPECT_EQ(error.step, FileError::Step::write);
        EXPECT_EQ(error.path, backup);
        EXPECT_EQ(error.kind, FileError::Kind::tooLarge);
    }
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(AtomicFile::backUpOnce(path(QStringLiteral("settings.json")), backup));
    EXPECT_EQ(contents(backup), original);
    EXPECT_EQ(mode(backup), 0600);
}
