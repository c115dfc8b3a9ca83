// The real app under Xvfb with a scripted MPRIS player on a private session
// bus: the screen locker's ActiveChanged signal shows the lock-screen player
// at its place with the song, its play button reaches the player, and the
// end of the lock takes it away (also a lock logind began, with logind on a
// private system bus); the diagnostic "lock-preview" shows it on the
// desktop.

#include "DBusMockTemplate.h"
#include "LockScreenAppTest.h"
#include "Wait.h"

namespace {

class LockScreenE2eTest : public LockScreenAppTest {
protected:
    // A screen locker announces its state, as a locker on the desktop does.
    static void lockerActive(DBusMockTemplate &locker, bool active)
    {
        if (!locker.isRunning()) {
            ASSERT_TRUE(locker.start()) << locker.log().constData();
        }
        ASSERT_TRUE(locker.call(locker.objectPath(), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
                                {QString(), QStringLiteral("ActiveChanged"), QStringLiteral("b"), QVariantList{active}}))
            << locker.log().constData();
    }
    // The locker's signal from the test's own connection, which owns no
    // locker's name, on the locker's object.
    void forgeActive(const DBusMockTemplate &locker, bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(locker.objectPath(), locker.objectPath().mid(1).replace(QLatin1Char('/'), QLatin1Char('.')),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        ASSERT_TRUE(observer.send(signal));
    }

    // Light ink (text) in `area` of the panel.
    bool showsText(const QRectF &area) const
    {
        const QImage shot = desktopClient.screenshot();
        const QRect region = QRect(onScreen(area.topLeft()), onScreen(area.bottomRight())).intersected(shot.rect());
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                if (qGray(shot.pixel(x, y)) > 200)
                    return true;
            }
        }
        return false;
    }

    // Screen lockers: the owners of their names on the session bus.
    DBusMockTemplate freedesktopLocker{bus.address(), {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver")}};
    DBusMockTemplate mateLocker{bus.address(), {QStringLiteral("org.mate.ScreenSaver"), QStringLiteral("/org/mate/ScreenSaver"),
                                                QStringLiteral("org.mate.ScreenSaver")}};
};

// logind (dbusmock's template) on a private system bus, with the app's
// session "c1" on it.
class LoginLockScreenE2eTest : public LockScreenE2eTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_NO_FATAL_FAILURE(LockScreenE2eTest::beforeLaunch());
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(login.start()) << login.log().constData();
        ASSERT_TRUE(login.call(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddSession"),
                               {QStringLiteral("c1"), QStringLiteral("seat0"), QVariant::fromValue(1000u), QStringLiteral("tester"), true}))
            << login.log().constData();
        quib.environment().insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus.address());
        quib.environment().insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("c1"));
    }

    // logind tells the session to lock, as `loginctl lock-session` makes it.
    void loginLock()
    {
        ASSERT_TRUE(login.call(QStringLiteral("/org/freedesktop/login1/session/c1"), QStringLiteral("org.freedesktop.login1.Session"),
                               QStringLiteral("Lock"), {}))
            << login.log().constData();
    }

    PrivateBus systemBus{PrivateBus::Role::system};
    DBusMockTemplate login{systemBus.address(), QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")};
};

} // namespace

TEST_F(LoginLockScreenE2eTest, LogindsLockEndsWhenTheLockerItStartedUnlocks)
{
    ASSERT_NO_FATAL_FAILURE(loginLock());
    ASSERT_TRUE(waitUntil([&] { return playerWindowMapped(); }, 8000)) << "the player over the lock screen";

    // The locker started for logind's lock announces itself, then the
    // user unlocks it; logind's hint is never touched.
    ASSERT_NO_FATAL_FAILURE(lockerActive(freedesktopLocker, true));
    ASSERT_NO_FATAL_FAILURE(lockerActive(freedesktopLocker, false));
    EXPECT_TRUE(waitUntil([&] { return cardGone() && !playerWindowMapped(); }, 8000));
}

TEST_F(LockScreenE2eTest, TheLockersSignalShowsThePlayerUntilItEnds)
{
    ASSERT_NO_FATAL_FAILURE(lockerActive(freedesktopLocker, true));
    ASSERT_TRUE(waitUntil([&] { return playerWindowMapped(); }, 8000)) << "a 440 × 640 window at the place of the player";
    const LockScreenPlayerView::Layout layout = cardLayout();
    EXPECT_TRUE(waitUntil([&] { return showsText(layout.title); }, 8000)) << "the song's title";

    // The card has settled; the play button reaches the player.
    display.movePointer(onScreen(layout.buttons[2].center()));
    display.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return player.hasCall(QStringLiteral("PlayPause")); }, 5000));

    ASSERT_NO_FATAL_FAILURE(lockerActive(freedesktopLocker, false));
    EXPECT_TRUE(waitUntil([&] { return cardGone() && !playerWindowMapped(); }, 8000));
}

TEST_F(LockScreenE2eTest, TheMateLockerIsHeardAndForgedEndsAreNot)
{
    ASSERT_NO_FATAL_FAILURE(lockerActive(mateLocker, true));
    ASSERT_TRUE(waitUntil([&] { return playerWindowMapped(); }, 8000));

    // Ends from a program that owns no locker's name, then the large card:
    // its backdrop shows only if the lock is still in force when the app
    // gets to it.
    ASSERT_NO_FATAL_FAILURE(forgeActive(mateLocker, false));
    ASSERT_NO_FATAL_FAILURE(forgeActive(freedesktopLocker, false));
    ASSERT_NO_FATAL_FAILURE(debug(QStringLiteral("lock-expand")));
    EXPECT_TRUE(waitUntil([&] { return windowMapped(QRect(QPoint(0, 0), desktop)); }, 8000)) << "the backdrop over the whole screen";
    EXPECT_TRUE(playerWindowMapped());

    ASSERT_NO_FATAL_FAILURE(lockerActive(mateLocker, false));
    EXPECT_TRUE(waitUntil([&] { return cardGone() && !playerWindowMapped(); }, 8000));
}

TEST_F(LockScreenE2eTest, ThePreviewShowsThePlayerOnTheDesktop)
{
    ASSERT_NO_FATAL_FAILURE(debug(QStringLiteral("lock-preview")));
    ASSERT_TRUE(waitUntil([&] { return playerWindowMapped(); }, 8000));
    EXPECT_TRUE(waitUntil([&] { return showsText(cardLayout().title); }, 8000));
}
