#include "Support/DiagnosticFile.h"
#include "LogCapture.h"
#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

QByteArray contents(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

mode_t mode(const QString &file)
{
    struct stat status {};
    ::lstat(QFile::encodeName(file).constData(), &status);
    return status.st_mode & 0777;
}

void put(const QString &file, const QByteArray &data, mode_t permissions)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
    out.close();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), permissions), 0);
}

} // namespace

// Another user can create the fixed name in /tmp first: as a link to a file
// of ours, a hard link to it, a FIFO, or a file of their own. None of them
// is written; our own file, or none, is written and readable by us only.
TEST(DiagnosticFileTest, WritesOnlyAFileOfOursUnderTheName)
{
    struct Case {
        const char *name;
        // Plants what is found under `name`; `victim` is a file of ours
        // with "precious" in it.
        std::function<void(const QString &name, const QString &victim)> plant;
        bool written;
    };
    const Case cases[] = {
        {"NothingThere", [](const QString &, const QString &) {}, true},
        {"OurOwnOlderFile", [](const QString &name, const QString &) { put(name, "an older and much longer line", 0644); }, true},
        {"ALinkToAnotherFile", [](const QString &name, const QString &victim) { ASSERT_TRUE(QFile::link(victim, name)); }, false},
        {"ALinkToNowhere",
         [](const QString &name, const QString &victim) { ASSERT_TRUE(QFile::link(victim + QStringLiteral(".new"), name)); }, false},
        {"AHardLinkToAnotherFile",
         [](const QString &name, const QString &victim) {
             ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(name).constData()), 0);
         },
         false},
        {"AFifo", [](const QString &name, const QString &) { ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0666), 0); }, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("quib-focus.txt"));
        const QString victim = folder.filePath(QStringLiteral("victim"));
        put(victim, "precious", 0644);
        test.plant(name, victim);

        const LogCapture log;
        DiagnosticFile::write(name, "access=true");

        EXPECT_EQ(contents(victim), "precious");
        EXPECT_EQ(mode(victim), 0644u);
        EXPECT_FALSE(QFileInfo::exists(victim + QStringLiteral(".new")));
        if (test.written) {
            EXPECT_EQ(contents(name), "access=true");
            EXPECT_EQ(mode(name), 0600u);
            EXPECT_TRUE(log.messages(QStringLiteral("Quib: did not write")).isEmpty());
        } else {
            EXPECT_EQ(log.messages(QStringLiteral("Quib: did not write the diagnostic file ") + name).size(), 1);
        }
    }
}

TEST(DiagnosticFileTest, AFileOfAnotherUserIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("quib-notifdb.txt"));
    put(name, "theirs", 0666);
    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);

    const LogCapture log;
    DiagnosticFile::write(name, "schema");
    EXPECT_EQ(contents(name), "theirs");
    EXPECT_EQ(mode(name), 0666u);
    EXPECT_EQ(log.messages(QStringLiteral("Quib: did not write the diagnostic file ")).size(), 1);
}
