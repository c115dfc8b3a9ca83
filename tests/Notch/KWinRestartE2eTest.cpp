// The real app in a Plasma session whose KWin ends as a crash ends it: its
// wrapper keeps the Wayland socket and starts KWin again, and the app comes
// back on the new KWin, quietly. When the session ends (the wrapper and KWin
// gone, the socket with them), the app ends as if asked to quit.

#include "KWinDesktopTest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString shortcutService = QStringLiteral("org.kde.kglobalaccel");

// The lines of the app's error output about its Wayland connection and the
// compositor, the app's own and the toolkit's; not its log of its requests
// and events (WAYLAND_DEBUG, each line behind a time in brackets), which a
// test on KWin 6 reads the notch from.
QStringList connectionLines(const QString &errorOutput)
{
    static const QRegularExpression aboutTheConnection(QStringLiteral(R"(^(?!\[ *\d+\.\d+\]).*(wayland|compositor))"),
                                                       QRegularExpression::CaseInsensitiveOption);
    return errorOutput.split(u'\n').filter(aboutTheConnection);
}

class KWinRestartE2eTest : public KWinDesktopTest {
protected:
    // Whether KDE's shortcut service (inside KWin 6) holds the app's keys
    // for a program running now: it keeps them in its settings when KWin
    // ends, inactive until the program registers them again.
    bool keysRegistered()
    {
        const QDBusMessage component = observer.call(
            QDBusMessage::createMethodCall(shortcutService, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("getComponent"))
            << QStringLiteral("com.brenvask.Quib"));
        if (component.type() != QDBusMessage::ReplyMessage || component.arguments().isEmpty())
            return false;
        const QString path = qdbus_cast<QDBusObjectPath>(component.arguments().constFirst()).path();
        const QDBusMessage active =
            observer.call(QDBusMessage::createMethodCall(shortcutService, path, QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("isActive")));
        return active.type() == QDBusMessage::ReplyMessage && !active.arguments().isEmpty() && active.arguments().constFirst().toBool();
    }
    // The app's windows in KWin's list: its panels and menus.
    qsizetype appWindows()
    {
        const auto windows = kwin.windows();
        if (!windows)
            return -1;
        return std::count_if(windows->begin(), windows->end(), [&](const HeadlessKWin::Window &window) { return window.processId == app->processId(); });
    }
};

} // namespace

TEST_F(KWinRestartE2eTest, TheNotchComesBackOnEveryOutputWithItsKeyAndQuietlyWhenKWinStartsAgain)
{
    if (QT_VERSION < QT_VERSION_CHECK(6, 6, 0))
        GTEST_SKIP() << "Qt " QT_VERSION_STR " ends the app when its compositor ends; Qt connects again from 6.6 on (Debian 13)";
    launch();
    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, index)) << "the closed notch: " << lastSeen();
    }
    ASSERT_TRUE(waitUntil([&] { return keysRegistered(); })) << "Control+Alt+M with KDE's shortcut service: " << app->errorOutput().toStdString();
    const qsizetype linesBefore = connectionLines(app->errorOutput()).size();

    ASSERT_TRUE(kwin.restartCompositor()) << kwin.log().constData();
    for (int index = 0; index < kwin.outputCount(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = notchBounds(index);
                return isClosed(seen);
            },
            5000))
            << "the closed notch back: " << lastSeen();
    }
    EXPECT_TRUE(waitUntil([&] { return keysRegistered(); })) << "Control+Alt+M with the new KWin's shortcut service";

    // Hover, a banner and the menu work on the new KWin, through a pointer of
    // its own: the first went with the KWin it was a client of.
    VirtualPointer newPointer;
    ASSERT_TRUE(kwin.startPointer(newPointer)) << "KWin's fake input\n" << kwin.log().constData();
    const QPoint onNotch = on(1, QPoint(kwin.outputSize().width() / 2, 10));
    ASSERT_TRUE(newPointer.move(onNotch));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); }, 1)) << "opened by hovering: " << lastSeen();
    ASSERT_TRUE(newPointer.move(on(1, QPoint(kwin.outputSize().width() / 2, 600))));
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); }, 1)) << "closed by leaving: " << lastSeen();
    const auto banner = quib.run({QStringLiteral("notify"), QStringLiteral("--title"), QStringLiteral("Compilação"), QStringLiteral("--body"),
                                  QStringLiteral("Terminou"), QStringLiteral("--duration"), QStringLiteral("3")});
    ASSERT_EQ(banner.exitCode, 0) << banner.err.toStdString();
    // 380 × 104 for the simulated notch.
    EXPECT_TRUE(waitForNotch([&](const QRect &bounds) { return isCentred(bounds) && std::abs(bounds.height() - 104) <= 1 && bounds.width() > 360; }))
        << "the banner: " << lastSeen();
    const qsizetype panels = appWindows();
    ASSERT_TRUE(newPointer.move(onNotch));
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isOpen(bounds); }, 1)) << "open for the menu: " << lastSeen();
    ASSERT_TRUE(newPointer.rightClick(onNotch));
    // The menu, and the clear surface under it that closes it.
    EXPECT_TRUE(waitUntil([&] { return appWindows() > panels; })) << "the menu's surfaces: " << app->errorOutput().toStdString();

    const QStringList lines = connectionLines(app->errorOutput()).mid(linesBefore);
    EXPECT_EQ(lines.filter(QStringLiteral("Quib: the Wayland connection failed")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Quib: the compositor is back")).size(), 1) << lines.join(u'\n').toStdString();
    // The toolkit's three: the connection broke, it connects again, and a
    // placeholder screen stands in for the outputs meanwhile.
    EXPECT_LE(lines.size(), 5) << lines.join(u'\n').toStdString();
}

TEST_F(KWinRestartE2eTest, TheAppEndsWithTheSession)
{
    launch();
    ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "the closed notch: " << lastSeen();
    ASSERT_TRUE(kwin.endSession()) << kwin.log().constData();
    // Ended by itself, not through a signal.
    const std::optional<int> status = app->waitForExit(5000);
    ASSERT_TRUE(status.has_value()) << "still running, or ended through a signal: " << app->errorOutput().toStdString();
    if (QT_VERSION >= QT_VERSION_CHECK(6, 6, 0))
        EXPECT_EQ(*status, 0) << "a clean quit: " << app->errorOutput().toStdString();
    else
        EXPECT_EQ(*status, 1) << "Qt " QT_VERSION_STR " ends the process itself: " << app->errorOutput().toStdString();
}
