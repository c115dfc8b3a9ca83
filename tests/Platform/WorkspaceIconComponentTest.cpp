#include "Platform/Linux/LinuxWorkspace.h"

#include "Fifo.h"
#include "Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <sys/stat.h>

namespace {

// Desktop entries, icon files and an icon theme in a temporary folder, read
// by the real backend.
class WorkspaceIcon : public ::testing::Test {
protected:
    QString writeEntry(const QString &name, const QString &icon)
    {
        const QString path = folder.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nIcon=%2\n").arg(name, icon).toUtf8());
        return path;
    }

    QString writeImage(const QString &relativePath, const QColor &color)
    {
        const QString path = folder.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Makes "quibtest", a theme of 48-point application icons in the
    // folder, the app's icon theme.
    void plantTheme()
    {
        QDir().mkpath(folder.filePath(QStringLiteral("icons/quibtest/48x48/apps")));
        QFile index(folder.filePath(QStringLiteral("icons/quibtest/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=quibtest\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QIcon::setThemeSearchPaths({folder.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("quibtest"));
    }

    // The workspace's answer for the entry at `entry`, waited for (bounded)
    // on the running main thread. A lookup that waits on a FIFO fails the
    // test, and is then let go (every FIFO of the folder is opened for
    // writing), so that the workspace can end.
    QImage iconOf(const QString &entry)
    {
        QObject context;
        std::optional<QImage> answer;
        bool mainThreadRan = false;
        workspace.iconForApplication(entry, &context, [&](QImage image) { answer = std::move(image); });
        QTimer::singleShot(0, &context, [&] { mainThreadRan = true; });
        if (!waitUntil([&] { return answer && mainThreadRan; }, 10000)) {
            ADD_FAILURE() << "no answer for " << entry.toStdString() << ": the lookup waits";
            waitUntil([&] {
                releaseFifos();
                return answer.has_value();
            });
        }
        EXPECT_TRUE(mainThreadRan);
        return answer.value_or(QImage());
    }

    void releaseFifos()
    {
        for (QDirIterator it(folder.path(), QDir::AllEntries | QDir::System | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            struct stat status {};
            if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode))
                Fifo::release(path);
        }
    }

    QTemporaryDir folder;
    LinuxWorkspace workspace;
};

QColor centreOf(const QImage &icon)
{
    return icon.pixelColor(icon.width() / 2, icon.height() / 2);
}

TEST_F(WorkspaceIcon, IconFileNamedByPath)
{
    const QString entry = writeEntry(QStringLiteral("Painter"), writeImage(QStringLiteral("painter.png"), Qt::blue));
    const QImage icon = iconOf(entry);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(centreOf(icon), QColor(Qt::blue));
}

TEST_F(WorkspaceIcon, IconNamedFromTheTheme)
{
    ASSERT_NO_FATAL_FAILURE(plantTheme());
    writeImage(QStringLiteral("icons/quibtest/48x48/apps/quib-test-player.png"), Qt::green);

    const QImage icon = iconOf(writeEntry(QStringLiteral("Player"), QStringLiteral("quib-test-player")));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(centreOf(icon), QColor(Qt::green));
}

// A scalable icon is drawn at the size asked for, not at its own.
TEST_F(WorkspaceIcon, AScalableIconIsDrawnAt128Pixels)
{
    QFile svg(folder.filePath(QStringLiteral("drawing.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#ff0000"/></svg>)");
    svg.close();
    const QImage icon = iconOf(writeEntry(QStringLiteral("Drawing"), svg.fileName()));
    EXPECT_EQ(icon.size(), QSize(128, 128));
    EXPECT_EQ(centreOf(icon), QColor(Qt::red));
}

TEST_F(WorkspaceIcon, NoIconGivesANullImage)
{
    EXPECT_TRUE(iconOf(writeEntry(QStringLiteral("Ghost"), QStringLiteral("quib-no-such-icon-anywhere"))).isNull());
    EXPECT_TRUE(iconOf(writeEntry(QStringLiteral("Missing"), folder.filePath(QStringLiteral("absent.png")))).isNull());
    EXPECT_TRUE(iconOf(folder.filePath(QStringLiteral("not-an-entry.desktop"))).isNull());
}

// An answer whose context is gone is dropped.
TEST_F(WorkspaceIcon, NoAnswerOnceTheContextIsGone)
{
    const QString entry = writeEntry(QStringLiteral("Painter"), writeImage(QStringLiteral("painter.png"), Qt::blue));
    int dropped = 0;
    {
        QObject context;
        workspace.iconForApplication(entry, &context, [&](QImage) { ++dropped; });
    }
    // Answers come in the order asked: once the second came, the first
    // would have.
    EXPECT_FALSE(iconOf(entry).isNull());
    EXPECT_EQ(dropped, 0);
}

// What another program can put in place of a file that the lookup meets: a
// FIFO, whose opening would wait for a writer (on the main thread it froze
// the app for good), a file far too large for an icon, or an SVG whose image
// names a FIFO beside it (whatever the file's name says, its contents make
// it an SVG). The entry of a themed icon and one of an icon file by path are
// asked for; the answer comes while nothing writes to the FIFO, null where
// the hostile file was the one to read.
struct HostileFile {
    enum class Kind { fifo, huge, svgNamingAFifo };
    enum class Entry { themed, byPath };
    const char *name;
    const char *path;
    Kind kind;
    Entry entry;
    bool showsIcon;
};

void PrintTo(const HostileFile &file, std::ostream *out)
{
    *out << file.name;
}

class WorkspaceHostileIcon : public WorkspaceIcon, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(WorkspaceHostileIcon, IsRefusedWithoutWaiting)
{
    ASSERT_NO_FATAL_FAILURE(plantTheme());
    writeImage(QStringLiteral("icons/quibtest/48x48/apps/quib-test-player.png"), Qt::green);
    const QString themed = writeEntry(QStringLiteral("Player"), QStringLiteral("quib-test-player"));
    const QString byPath = writeEntry(QStringLiteral("Painter"), writeImage(QStringLiteral("painter.png"), Qt::blue));

    const QString path = folder.filePath(QString::fromUtf8(GetParam().path));
    QFile::remove(path);
    std::optional<Fifo> fifo;
    if (GetParam().kind == HostileFile::Kind::fifo) {
        fifo.emplace(path);
        ASSERT_TRUE(fifo->isCreated());
    } else if (GetParam().kind == HostileFile::Kind::svgNamingAFifo) {
        fifo.emplace(path + QStringLiteral(".fifo"));
        ASSERT_TRUE(fifo->isCreated());
        QFile svg(path);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" height="48">)"
                                 R"(<rect width="48" height="48" fill="#00ff00"/><image width="48" height="48" xlink:href="%1"/></svg>)")
                      .arg(path + QStringLiteral(".fifo"))
                      .toUtf8());
    } else {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(2) << 30));
    }

    const QImage icon = iconOf(GetParam().entry == HostileFile::Entry::themed ? themed : byPath);
    EXPECT_EQ(!icon.isNull(), GetParam().showsIcon);
    if (!icon.isNull()) {
        EXPECT_EQ(centreOf(icon), QColor(Qt::green));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , WorkspaceHostileIcon,
    ::testing::Values(HostileFile{"ThemedIconFifo", "icons/quibtest/48x48/apps/quib-test-player.png", HostileFile::Kind::fifo, HostileFile::Entry::themed, false},
                      HostileFile{"ThemedIconHuge", "icons/quibtest/48x48/apps/quib-test-player.png", HostileFile::Kind::huge, HostileFile::Entry::themed, false},
                      HostileFile{"ThemeIndexFifo", "icons/quibtest/index.theme", HostileFile::Kind::fifo, HostileFile::Entry::themed, false},
                      // Never read: the lookup needs no cache.
                      HostileFile{"ThemeCacheFifo", "icons/quibtest/icon-theme.cache", HostileFile::Kind::fifo, HostileFile::Entry::themed, true},
                      HostileFile{"IconFileFifo", "painter.png", HostileFile::Kind::fifo, HostileFile::Entry::byPath, false},
                      HostileFile{"IconFileHuge", "painter.png", HostileFile::Kind::huge, HostileFile::Entry::byPath, false},
                      HostileFile{"IconFileSvgNamingAFifo", "painter.png", HostileFile::Kind::svgNamingAFifo, HostileFile::Entry::byPath, false},
                      HostileFile{"ThemedIconSvgNamingAFifo", "icons/quibtest/48x48/apps/quib-test-player.png", HostileFile::Kind::svgNamingAFifo,
                                  HostileFile::Entry::themed, false},
                      HostileFile{"DesktopEntryFifo", "Player.desktop", HostileFile::Kind::fifo, HostileFile::Entry::themed, false}),
    [](const ::testing::TestParamInfo<HostileFile> &info) { return std::string(info.param.name); });

// Another program may put a FIFO in place of an entry or of its icon file:
// it is refused at once, where opening it would wait for a writer.
TEST_F(WorkspaceIcon, AFifoForAnEntryOrAnIconIsRefused)
{
    const QString icon = folder.filePath(QStringLiteral("fifo.png"));
    const Fifo iconFifo(icon);
    const QString entry = folder.filePath(QStringLiteral("Fifo Tool.desktop"));
    const Fifo entryFifo(entry);
    ASSERT_TRUE(iconFifo.isCreated() && entryFifo.isCreated());
    EXPECT_TRUE(iconOf(writeEntry(QStringLiteral("Piped"), icon)).isNull());
    EXPECT_TRUE(iconOf(entry).isNull());
    EXPECT_EQ(workspace.displayName(entry), QStringLiteral("Fifo Tool"));
}

// A theme's icon is named, not given by path: a name that climbs out of the
// theme's folders ("../../../../planted") to a FIFO is not looked up.
TEST_F(WorkspaceIcon, AThemedIconNameThatClimbsOutOfTheThemeIsNotLookedUp)
{
    ASSERT_NO_FATAL_FAILURE(plantTheme());
    const Fifo fifo(folder.filePath(QStringLiteral("planted.png")));
    ASSERT_TRUE(fifo.isCreated());
    EXPECT_TRUE(iconOf(writeEntry(QStringLiteral("Climber"), QStringLiteral("../../../../planted"))).isNull());
}

} // namespace
