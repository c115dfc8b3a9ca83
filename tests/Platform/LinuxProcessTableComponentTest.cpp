#include "Platform/Linux/LinuxProcessTable.h"

#include "Fifo.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace {

// Desktop entries in a private XDG data folder, and a copy of `sleep` under
// an application's program name.
class LinuxProcessTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        QDir root(folder->path());
        root.mkpath(QStringLiteral("data/applications/kde4"));
        root.mkpath(QStringLiteral("empty"));
        root.mkpath(QStringLiteral("bin"));
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("empty")).toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void TearDown() override { endProcess(m_child, 5000); }

    static QString path(const QString &relative) { return QDir(folder->path()).filePath(relative); }
    static void writeEntry(const QString &relativePath, const QString &body)
    {
        QFile entry(path(QStringLiteral("data/applications/") + relativePath));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\n").toUtf8() + body.toUtf8());
    }
    static QString program(const QString &name)
    {
        const QString file = path(QStringLiteral("bin/") + name);
        if (!QFile::exists(file))
            QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), file);
        return file;
    }
    qint64 start(const QString &name)
    {
        m_child.start(program(name), {QStringLiteral("60")});
        EXPECT_TRUE(m_child.waitForStarted(5000));
        return m_child.processId();
    }
    // Moves the entries folder's time on, as adding an entry a moment later
    // would.
    static void touchEntries()
    {
        const std::filesystem::path applications = path(QStringLiteral("data/applications")).toStdString();
        std::filesystem::last_write_time(applications, std::filesystem::last_write_time(applications) + std::chrono::seconds(5));
    }

    static inline QTemporaryDir *folder = nullptr;
    const std::string cache = path(QStringLiteral("cache/desktop-programs.cache")).toStdString();

private:
    QProcess m_child;
};

} // namespace

// The entries' programs are read from the cache while no folder of entries
// changed: a cache that says otherwise is believed, until the folder changes.
TEST_F(LinuxProcessTableTest, ProgramsComeFromTheCacheUntilAnEntryFolderChanges)
{
    writeEntry(QStringLiteral("quibtreeapp.desktop"), QStringLiteral("Type=Application\nName=Tree App\nExec=%1\n").arg(program(QStringLiteral("quibtreeapp"))));
    writeEntry(QStringLiteral("quibtreeother.desktop"), QStringLiteral("Type=Application\nName=Other\nExec=quibtreeotherprogram\n"));
    const qint64 pid = start(QStringLiteral("quibtreeapp"));

    const auto found = LinuxProcessTable(cache).entryForProcess(pid);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (LinuxProcessTable::Entry{"quibtreeapp", path(QStringLiteral("data/applications/quibtreeapp.desktop")).toStdString(), "Tree App", true}));
    EXPECT_EQ(LinuxProcessTable(cache).application(pid), (ProcessTable::Application{"quibtreeapp", true}));
    // What is installed is the user's alone to read.
    EXPECT_EQ(std::filesystem::status(cache).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    QFile written(QString::fromStdString(cache));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = written.readAll().split('\n');
    written.close();
    const auto programs = std::find_if(lines.begin(), lines.end(), [](const QByteArray &line) { return line.startsWith("Programs="); });
    ASSERT_NE(programs, lines.end());
    ASSERT_TRUE(programs->contains("quibtreeapp;quibtreeapp;")) << programs->constData();

    *programs = "Programs=quibtreeapp;quibtreeother;";
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(lines.join('\n'));
    written.close();
    EXPECT_EQ(LinuxProcessTable(cache).application(pid)->identifier, "quibtreeother");

    touchEntries();
    EXPECT_EQ(LinuxProcessTable(cache).application(pid)->identifier, "quibtreeapp");

    // A cache others may read, as an earlier version wrote it, is not
    // believed, and is written again the user's alone.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    lines = written.readAll().split('\n');
    written.close();
    const auto rewritten = std::find_if(lines.begin(), lines.end(), [](const QByteArray &line) { return line.startsWith("Programs="); });
    ASSERT_NE(rewritten, lines.end());
    *rewritten = "Programs=quibtreeapp;quibtreeother;";
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(lines.join('\n'));
    written.close();
    std::filesystem::permissions(cache, std::filesystem::perms::group_read | std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    EXPECT_EQ(LinuxProcessTable(cache).application(pid)->identifier, "quibtreeapp");
    EXPECT_EQ(std::filesystem::status(cache).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A program that several entries run (a player's hidden launchers of one
// medium each, first by name) stands for the entry shown in menus that runs
// it, whatever the order of the folder's files; a cache of other rules is
// made again.
TEST_F(LinuxProcessTableTest, AProgramManyEntriesRunIsTheShownEntryThatRunsIt)
{
    const QString player = program(QStringLiteral("quibtreeplayer"));
    writeEntry(QStringLiteral("quibtreeplayer-disc.desktop"),
               QStringLiteral("Type=Application\nName=Disc\nNoDisplay=true\nExec=%1 disc://\n").arg(player));
    writeEntry(QStringLiteral("quibtreeplayer-a.desktop"),
               QStringLiteral("Type=Application\nName=Another\nExec=quibtreeotherplayer\nStartupWMClass=quibtreeplayer\n"));
    writeEntry(QStringLiteral("quibtreeplayer-b.desktop"),
               QStringLiteral("Type=Application\nName=Stream\nNoDisplay=true\nExec=%1 stream://\n").arg(player));
    writeEntry(QStringLiteral("quibtreeplayer.desktop"), QStringLiteral("Type=Application\nName=Player\nExec=%1 %U\n").arg(player));
    touchEntries();
    const qint64 pid = start(QStringLiteral("quibtreeplayer"));
    EXPECT_EQ(LinuxProcessTable(cache).application(pid), (ProcessTable::Application{"quibtreeplayer", true}));

    // A cache written before, which took the first hidden entry it met.
    QFile written(QString::fromStdString(cache));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = written.readAll().split('\n');
    written.close();
    lines.removeIf([](const QByteArray &line) { return line.startsWith("Version="); });
    for (QByteArray &line : lines) {
        if (line.startsWith("Programs="))
            line = "Programs=quibtreeplayer;quibtreeplayer-disc;";
    }
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(lines.join('\n'));
    written.close();
    EXPECT_EQ(LinuxProcessTable(cache).application(pid)->identifier, "quibtreeplayer");
}

TEST_F(LinuxProcessTableTest, EntriesAreFoundByIdAsTheDesktopListsThem)
{
    writeEntry(QStringLiteral("kde4/quibtreekde.desktop"), QStringLiteral("Type=Application\nName=In A Folder\nExec=true\n"));
    writeEntry(QStringLiteral("quibtreehidden.desktop"), QStringLiteral("Type=Application\nName=Hidden\nHidden=true\nExec=true\n"));
    writeEntry(QStringLiteral("quibtreelink.desktop"), QStringLiteral("Type=Link\nName=Link\nURL=https://example.org\n"));
    writeEntry(QStringLiteral("quibtreemissing.desktop"), QStringLiteral("Type=Application\nName=Missing\nTryExec=quib-no-such-program\nExec=true\n"));
    writeEntry(QStringLiteral("quibtreeterm.desktop"), QStringLiteral("Type=Application\nName=Console\nName[pt_BR]=Console BR\nTerminal=true\nExec=true\n"));

    const LinuxProcessTable table(cache);
    const auto inFolder = table.entry("kde4-quibtreekde");
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(inFolder->path, path(QStringLiteral("data/applications/kde4/quibtreekde.desktop")).toStdString());
    EXPECT_TRUE(inFolder->isRegular);
    EXPECT_EQ(table.entry("quibtreehidden"), std::nullopt);
    EXPECT_EQ(table.entry("quibtreelink"), std::nullopt);
    EXPECT_EQ(table.entry("quibtreemissing"), std::nullopt);
    EXPECT_EQ(table.entry("quibtreenone"), std::nullopt);
    const auto terminal = table.entry("quibtreeterm");
    ASSERT_TRUE(terminal);
    EXPECT_FALSE(terminal->isRegular);
    EXPECT_EQ(terminal->name, "Console");
}

// Other programs may name endless distinct ids: the table keeps the entries
// it looked up most recently, up to its bound, and reads one it let go from
// its file again. The entries' files are gone once looked up, so only a
// kept lookup still finds them.
TEST_F(LinuxProcessTableTest, LookedUpEntriesAreKeptUpToABoundTheMostRecentFirst)
{
    writeEntry(QStringLiteral("quibtreekept.desktop"), QStringLiteral("Type=Application\nName=Kept\nExec=true\n"));
    writeEntry(QStringLiteral("quibtreeoldest.desktop"), QStringLiteral("Type=Application\nName=Oldest\nExec=true\n"));
    const LinuxProcessTable table(cache);
    ASSERT_TRUE(table.entry("quibtreeoldest"));
    ASSERT_TRUE(table.entry("quibtreekept"));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/applications/quibtreekept.desktop"))));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("data/applications/quibtreeoldest.desktop"))));

    // As many other ids as the table keeps, the kept entry used now and then.
    for (std::size_t index = 0; index < LinuxProcessTable::keptEntries; ++index) {
        EXPECT_EQ(table.entry("quibtreeflood" + std::to_string(index)), std::nullopt);
        if (index % 16 == 0) {
            const auto kept = table.entry("quibtreekept");
            ASSERT_TRUE(kept) << "after " << index << " other ids";
            EXPECT_EQ(kept->name, "Kept");
        }
    }
    EXPECT_TRUE(table.entry("quibtreekept")) << "a recently used entry is kept";
    EXPECT_EQ(table.entry("quibtreeoldest"), std::nullopt) << "the least recently used entry is let go";
}

// Other programs name entries (a notification's desktop-entry hint or
// application name, a player's identity): an id that climbs out of the
// entries' folders is refused though a file is there, and what sits in an
// entry's place is read only when it is a regular file of an entry's size.
// Each lookup ends without waiting, on a thread of its own so that a lookup
// that waits fails the test instead of holding it.
TEST_F(LinuxProcessTableTest, EntriesNamedByOthersAreReadOnlyWhereAndAsTheyMayBe)
{
    const QString entry = QStringLiteral("Type=Application\nName=Planted\nExec=true\n");
    writeEntry(QStringLiteral("quibtreeplanted.desktop"), entry);
    QFile outside(path(QStringLiteral("data/quibtreeoutside.desktop")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("[Desktop Entry]\n" + entry.toUtf8());
    outside.close();
    const Fifo fifo(path(QStringLiteral("data/applications/quibtreefifo.desktop")));
    const Fifo cacheFifo(path(QStringLiteral("fifo.cache")));
    ASSERT_TRUE(fifo.isCreated() && cacheFifo.isCreated());
    // 2 GB that take no room on the disk.
    QFile sparse(path(QStringLiteral("data/applications/quibtreesparse.desktop")));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    sparse.write("[Desktop Entry]\n" + entry.toUtf8());
    ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    sparse.close();
    const std::string climbing = "../../../../../../../../../../../../../../.." + path(QStringLiteral("data/quibtreeoutside")).toStdString();

    using Lookup = std::function<std::optional<LinuxProcessTable::Entry>()>;
    // None when the lookup waited.
    using Outcome = std::optional<std::optional<LinuxProcessTable::Entry>>;
    const auto lookUp = [](const Lookup &work) -> Outcome {
        auto lookup = std::async(std::launch::async, work);
        if (lookup.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return Outcome(std::in_place, lookup.get());
        // Let a lookup that waits on a FIFO go, so the test can end.
        while (lookup.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            Fifo::release(path(QStringLiteral("data/applications/quibtreefifo.desktop")));
            Fifo::release(path(QStringLiteral("fifo.cache")));
        }
        return std::nullopt;
    };
    struct Case {
        const char *name;
        std::string id;
        bool found;
    };
    const Case cases[] = {
        {"ARegularEntry", "quibtreeplanted", true},
        {"AFifo", "quibtreefifo", false},
        {"A2GBSparseFile", "quibtreesparse", false},
        {"ClimbingOutToAnEntry", "../quibtreeoutside", false},
        {"ClimbingOutFromTheRoot", climbing, false},
        {"ClimbingOutThroughAFoldersDash", "..-quibtreeoutside", false},
        {"AnAbsolutePath", path(QStringLiteral("data/quibtreeoutside")).toStdString(), false},
    };
    for (const Case &testCase : cases) {
        const auto found = lookUp([&] { return LinuxProcessTable(cache).entry(testCase.id); });
        EXPECT_TRUE(found) << testCase.name << ": the lookup waited";
        if (found) {
            EXPECT_EQ(found->has_value(), testCase.found) << testCase.name;
        }
    }
    // A process known by its program, with the programs' cache in a FIFO's
    // place: the programs are read from the entries instead.
    writeEntry(QStringLiteral("quibtreecached.desktop"), QStringLiteral("Type=Application\nName=Cached\nExec=%1\n").arg(program(QStringLiteral("quibtreecached"))));
    const qint64 pid = start(QStringLiteral("quibtreecached"));
    const std::string fifoCache = path(QStringLiteral("fifo.cache")).toStdString();
    const auto throughCache = lookUp([&] { return LinuxProcessTable(fifoCache).entryForProcess(pid); });
    ASSERT_TRUE(throughCache) << "the lookup waited";
    ASSERT_TRUE(throughCache->has_value());
    EXPECT_EQ((*throughCache)->id, "quibtreecached");
}

// Short-lived senders: a process that exits and is reaped between the
// opening of one of its /proc files and the read is looked up all the time.
// It must come out unknown, never end the app.
TEST_F(LinuxProcessTableTest, AProcessThatExitsWhileItIsLookedUpIsUnknown)
{
    const LinuxProcessTable table(cache);
    char program[] = "true";
    char *const arguments[] = {program, nullptr};
    for (int round = 0; round < 200; ++round) {
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, program, nullptr, nullptr, arguments, environ), 0);
        std::atomic<bool> reaped = false;
        std::thread reaper([pid, &reaped] {
            waitpid(pid, nullptr, 0);
            reaped = true;
        });
        while (!reaped) {
            (void)table.application(pid);
            (void)table.parent(pid);
        }
        reaper.join();
        EXPECT_EQ(table.parent(pid), std::nullopt) << "round " << round;
    }
}

// A session started without HOME or XDG_CACHE_HOME: the cache goes to the
// home folder the password database gives, not under "/".
TEST_F(LinuxProcessTableTest, WithoutHomeTheCacheIsInTheUsersHomeFolder)
{
    const passwd *user = getpwuid(getuid());
    ASSERT_TRUE(user && user->pw_dir);
    const std::string expected = std::string(user->pw_dir) + "/.cache/quib/desktop-programs.cache";
    const QByteArray home = qgetenv("HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CACHE_HOME");
    const std::string path = LinuxProcessTable::programCachePath();
    qputenv("HOME", home);
    if (!cacheHome.isEmpty())
        qputenv("XDG_CACHE_HOME", cacheHome);
    EXPECT_EQ(path, expected);
}
