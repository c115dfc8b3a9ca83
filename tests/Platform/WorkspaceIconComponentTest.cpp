#include "Platform/Linux/LinuxWorkspace.h"

#include "Fifo.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Desktop entries and icons in a temporary folder, read by the real backend.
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

    QTemporaryDir folder;
    LinuxWorkspace workspace;
};

TEST_F(WorkspaceIcon, IconFileNamedByPath)
{
    const QString entry = writeEntry(QStringLiteral("Painter"), writeImage(QStringLiteral("painter.png"), Qt::blue));
    const QImage icon = workspace.iconForApplication(entry);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::blue));
}

TEST_F(WorkspaceIcon, IconNamedFromTheTheme)
{
    ASSERT_NO_FATAL_FAILURE(plantTheme());
    writeImage(QStringLiteral("icons/quibtest/48x48/apps/quib-test-player.png"), Qt::green);

    const QImage icon = workspace.iconForApplication(writeEntry(QStringLiteral("Player"), QStringLiteral("quib-test-player")));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::green));
}

TEST_F(WorkspaceIcon, NoIconGivesANullImage)
{
    EXPECT_TRUE(workspace.iconForApplication(writeEntry(QStringLiteral("Ghost"), QStringLiteral("quib-no-such-icon-anywhere"))).isNull());
    EXPECT_TRUE(workspace.iconForApplication(writeEntry(QStringLiteral("Missing"), folder.filePath(QStringLiteral("absent.png")))).isNull());
    EXPECT_TRUE(workspace.iconForApplication(folder.filePath(QStringLiteral("not-an-entry.desktop"))).isNull());
}

} // namespace

// Another program may put a FIFO in place of an entry or of its icon file:
// it is refused at once, where opening it would wait (on the main thread)
// for a writer.
TEST_F(WorkspaceIcon, AFifoForAnEntryOrAnIconIsRefused)
{
    const QString icon = folder.filePath(QStringLiteral("fifo.png"));
    const Fifo iconFifo(icon);
    const QString entry = folder.filePath(QStringLiteral("Fifo Tool.desktop"));
    const Fifo entryFifo(entry);
    ASSERT_TRUE(iconFifo.isCreated() && entryFifo.isCreated());
    EXPECT_TRUE(workspace.iconForApplication(writeEntry(QStringLiteral("Piped"), icon)).isNull());
    EXPECT_TRUE(workspace.iconForApplication(entry).isNull());
    EXPECT_EQ(workspace.displayName(entry), QStringLiteral("Fifo Tool"));
}

// A theme's icon is named, not given by path: a name that climbs out of the
// theme's folders ("../../../../fifo") to a FIFO is not looked up, where
// the theme would open what it finds there as it is. A lookup that waits is
// let go after a while, so that it fails the test instead of holding it.
TEST_F(WorkspaceIcon, AThemedIconNameThatClimbsOutOfTheThemeIsNotLookedUp)
{
    ASSERT_NO_FATAL_FAILURE(plantTheme());
    const QString planted = folder.filePath(QStringLiteral("planted.png"));
    const Fifo fifo(planted);
    ASSERT_TRUE(fifo.isCreated());

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> waited = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
            return;
        while (!done) {
            lock.unlock();
            waited = Fifo::release(planted) || waited;
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
        }
    });
    const QImage icon = workspace.iconForApplication(writeEntry(QStringLiteral("Climber"), QStringLiteral("../../../../planted")));
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_FALSE(waited) << "the icon's lookup waited on the FIFO";
    EXPECT_TRUE(icon.isNull());
}
