#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/BundleInfo.h"
#include "Platform/FocusFiles.h"
#include "Platform/Linux/AppcastUpdateFramework.h"
#include "Platform/Linux/BlueZBluetooth.h"
#include "Platform/Linux/ClockStepWatcher.h"
#include "Platform/Linux/X11/CursorPointer.h"
#include "Platform/Linux/Notifications/DBusNotifications.h"
#include "Platform/Linux/DBusSessionLock.h"
#include "Platform/Linux/GeoClueLocationProvider.h"
#include "Platform/Linux/DesktopEnvironment.h"
#include "Platform/Linux/GSettingsFocusWriter.h"
#include "Platform/Linux/IcsEventStore.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Linux/KGlobalAccelKeyCapture.h"
#include "Platform/Linux/LinuxBacklights.h"
#include "Platform/Linux/LinuxCredentials.h"
#include "Platform/Linux/LinuxScreens.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/Notifications/JournalNotificationDatabase.h"
#include "Platform/Linux/Sound/ProcessSoundPlayer.h"
#include "Platform/Linux/Sound/PulseAudioSystem.h"
#include "Platform/Linux/Sound/StreamVolumeRecord.h"
#include "Platform/Linux/Wayland/SurfacePointer.h"
#include "Platform/Linux/SysfsPowerSources.h"
#include "Platform/Linux/UPowerPowerSources.h"
#include "Platform/Linux/Wayland/WaylandSessionKeyCapture.h"
#include "Platform/Linux/Wayland/WaylandWindowServer.h"
#include "Platform/Linux/X11/X11KeyCapture.h"
#include "Platform/Linux/X11/X11WindowServer.h"
#include "Platform/Linux/X11/XScreenSaverLock.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/Linux/XfconfFocusWriter.h"
#include "Platform/Linux/XdgLoginItems.h"
#include "Platform/Linux/XdgUserFolders.h"
#include "Platform/NotificationDatabase.h"
#include "Support/Log.h"
#include "Support/QtScheduler.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QGuiApplication>

namespace {

std::unique_ptr<DistributedNotifications> makeNotifications()
{
    auto notifications = makeSessionNotifications();
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !bus.isConnected())
        qCWarning(lcDBus, "Quib: no session bus (%s); alerts from the command line will not arrive", qPrintable(bus.lastError().message()));
    return notifications;
}

// The app runs on Qt's own Wayland platform where the compositor offers the
// layer shell (AppMain chose it), else through the X server.
bool runsNativelyOnWayland()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("wayland");
}

// Natively or through XWayland.
bool isWaylandSession()
{
    return runsNativelyOnWayland() || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Without an X11 display no key can be captured and no window is known.
class InertKeyCapture final : public KeyCapture {
public:
    std::optional<Grab> grab(const KeyCombination &combination, Handler) override
    {
        qCWarning(lcPlatform, "Quib: no X11 display; the key %s stays off", qPrintable(describe(combination)));
        return std::nullopt;
    }
    // Asked again every few seconds (the media keys): the missing display was
    // reported once when the platform was built.
    std::optional<Grab> grabAnyModifiers(Qt::Key, Decision, PressHandler) override { return std::nullopt; }
    void release(Grab) override {}
    bool canGrabAnyModifiers(Qt::Key) override { return false; }
};

// The keys are answered on a connection of their own, so that a busy main
// thread never holds the keyboard.
std::unique_ptr<KeyCapture> makeX11KeyCapture(const XcbConnection *x11)
{
    if (!x11)
        return std::make_unique<InertKeyCapture>();
    auto own = XcbConnection::open();
    if (!own) {
        qCWarning(lcPlatform, "Quib: no second connection to the X11 display; global keys are off");
        return std::make_unique<InertKeyCapture>();
    }
    return std::make_unique<X11KeyCapture>(std::move(own));
}

// KDE's shortcut service hears combinations also while a Wayland window has
// the focus; the X server takes the rest, and every key elsewhere. A
// Wayland desktop keeps its volume and brightness keys.
std::unique_ptr<KeyCapture> makeKeyCapture(const XcbConnection *x11)
{
    std::unique_ptr<KeyCapture> keys = makeX11KeyCapture(x11);
    if (isWaylandSession())
        keys = std::make_unique<WaylandSessionKeyCapture>(std::move(keys));
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!KGlobalAccelKeyCapture::isAvailable(bus))
        return keys;
    qCInfo(lcPlatform, "Quib: key combinations go through KDE's global shortcut service");
    return std::make_unique<KGlobalAccelKeyCapture>(bus, std::move(keys));
}

class InertWindowServer final : public WindowServer {
public:
    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() override { return std::nullopt; }
    [[nodiscard]] Subscription observeActivation(Handler) override { return {}; }
    [[nodiscard]] Subscription observeFullscreenStates(Handler) override { return {}; }
    [[nodiscard]] Subscription observeStacking(Handler) override { return {}; }
    bool canCaptureScreen() override { return false; }
    bool hasCompositor() override { return false; }
    [[nodiscard]] Subscription observeCompositor(Handler) override { return {}; }
    void setInputRegion(QWindow &, const QRegion &) override {}
    void setShape(QWindow &, const std::optional<QRegion> &) override {}
    void excludeFromShadows(QWindow &) override {}
    bool moveToLockScreen(QWindow &) override { return false; }
};


std::unique_ptr<XcbConnection> openDisplay()
{
    auto x11 = XcbConnection::open();
    // Natively on Wayland the compositor tells of full-screen windows, where
    // it can.
    if (!x11 && runsNativelyOnWayland())
        qCWarning(lcPlatform, "Quib: no X11 display; global keys are off");
    else if (!x11)
        qCWarning(lcPlatform, "Quib: no X11 display; global keys and full-screen detection are off");
    return x11;
}

std::unique_ptr<WindowServer> makeWindowServer(XcbConnection *x11)
{
    if (runsNativelyOnWayland()) {
        // Which panels the compositor can take is told once it has offered
        // its layer shell, or not.
        qCInfo(lcPlatform, "Quib: a Wayland session, natively on Qt's wayland platform");
        return std::make_unique<WaylandWindowServer>();
    }
    if (!x11)
        return std::make_unique<InertWindowServer>();
    // A Wayland session runs the app through XWayland.
    if (isWaylandSession()) {
        qCInfo(lcPlatform, "Quib: a Wayland session, through XWayland; the lock screen shows no picture of the screen");
        return std::make_unique<X11WindowServer>(*x11, X11WindowServer::Session::wayland);
    }
    return std::make_unique<X11WindowServer>(*x11);
}

// Without a graphical application there are no displays to put a notch on.
class InertScreens final : public Screens {
public:
    QList<Screen> screens() const override { return {}; }
    [[nodiscard]] Subscription observeChanges(Handler) override { return {}; }
};

// Without a graphical application there is no pointer to follow.
class InertPointer final : public Pointer {
public:
    std::optional<QPoint> position() const override { return std::nullopt; }
    [[nodiscard]] std::optional<Subscription> observeMotion(std::function<void()>) override { return std::nullopt; }
};

std::unique_ptr<Pointer> makePointer(XcbConnection *x11, WindowServer &windowServer)
{
    if (auto *wayland = dynamic_cast<WaylandWindowServer *>(&windowServer))
        return std::make_unique<SurfacePointer>([wayland](const QWindow &window) { return wayland->panelFrame(window); });
    if (qGuiApp)
        return std::make_unique<CursorPointer>(x11, isWaylandSession() ? Pointer::Reach::ownWindows : Pointer::Reach::desktop);
    return std::make_unique<InertPointer>();
}

std::unique_ptr<Screens> makeScreens()
{
    if (qGuiApp)
        return std::make_unique<LinuxScreens>();
    qCWarning(lcPlatform, "Quib: no graphical session; no notch can be shown");
    return std::make_unique<InertScreens>();
}

// Without GeoClue the location is never known; requests fail at once.
class InertLocationProvider final : public LocationProvider {
public:
    void setDelegate(Delegate *delegate) override { m_delegate = delegate; }
    void setDesiredAccuracy(double) override {}
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::restricted; }
    void requestLocation() override
    {
        if (m_delegate)
            m_delegate->locationFailed(QStringLiteral("no location service"));
    }
    // Nothing can grant it: the status stays restricted.
    void requestAuthorization() override {}
    [[nodiscard]] Subscription observeAuthorization(std::function<void(AuthorizationStatus)>) override { return {}; }

private:
    Delegate *m_delegate = nullptr;
};

std::unique_ptr<LocationProvider> makeLocationProvider()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (GeoClueLocationProvider::isAvailable(bus)) {
        return std::make_unique<GeoClueLocationProvider>(bus, QStringLiteral("com.brenvask.Quib"));
    }
    qCWarning(lcPlatform, "Quib: no GeoClue2 on the system bus; the weather has no location");
    return std::make_unique<InertLocationProvider>();
}

// Without logind no backlight can be set: the brightness keys go to the
// system.
class InertBacklights final : public Backlights {
public:
    QStringList displays() const override { return {}; }
    bool isBuiltIn(const QString &) const override { return false; }
    std::optional<float> brightness(const QString &) const override { return std::nullopt; }
    int levelCount(const QString &) const override { return 0; }
    bool setBrightness(const QString &, float) override { return false; }
};

std::unique_ptr<Backlights> makeBacklights()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (LinuxBacklights::isAvailable(bus))
        return std::make_unique<LinuxBacklights>(bus);
    qCWarning(lcPlatform, "Quib: no logind on the system bus; display brightness is left to the system");
    return std::make_unique<InertBacklights>();
}

std::unique_ptr<PowerSources> makePowerSources()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (UPowerPowerSources::isAvailable(bus))
        return std::make_unique<UPowerPowerSources>(bus);
    qCWarning(lcPlatform, "Quib: no UPower on the system bus; the battery is read from the kernel, without the power-saving mode");
    return std::make_unique<SysfsPowerSources>();
}

// xscreensaver tells of its lock on the X display, which a Wayland session
// has too where XWayland runs.
std::unique_ptr<XScreenSaverLock> makeScreenSaverLock(XcbConnection *x11, DBusSessionLock &sessionLock)
{
    if (!x11)
        return nullptr;
    return std::make_unique<XScreenSaverLock>(*x11, [&sessionLock](SessionLock::Change change) { sessionLock.displayLockerChanged(change); });
}

// The writer of the Focus files that follows the desktop's own
// do-not-disturb; none where Quib cannot read it.
std::unique_ptr<FocusFilesWriter> makeFocusWriter(const DesktopEnvironment &desktop, const QString &folder)
{
    switch (desktop.doNotDisturb()) {
    case DesktopEnvironment::DoNotDisturb::gnomeShowBanners:
        return std::make_unique<GSettingsFocusWriter>(folder);
    case DesktopEnvironment::DoNotDisturb::xfconf:
        return std::make_unique<XfconfFocusWriter>(folder, QDBusConnection::sessionBus());
    case DesktopEnvironment::DoNotDisturb::none:
        break;
    }
    qCWarning(lcPlatform, "Quib: the do-not-disturb of this desktop (%s) cannot be read; the Focus state is not followed",
              qPrintable(desktop.guide().name));
    return nullptr;
}

} // namespace

struct LinuxPlatform::Private {
    XdgUserFolders folders;
    QtScheduler scheduler;
    ClockStepWatcher clockSteps{[this] { scheduler.wallClockStepped(); }};
    JsonUserDefaults defaults{scheduler, JsonUserDefaults::pathIn(folders.config())};
    // Read once: the session's desktop does not change while it runs.
    DesktopEnvironment desktop = DesktopEnvironment::current();
    std::unique_ptr<DistributedNotifications> notifications = makeNotifications();
    std::unique_ptr<XcbConnection> x11 = openDisplay();
    LinuxWorkspace workspace{x11.get(), desktop};
    JournalNotificationDatabase notificationDatabase{workspace, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), NotificationDatabase::pathIn(folders.data())};
    ProcessSoundPlayer soundPlayer;
    PulseAudioSystem audio{scheduler, StreamVolumeRecord::pathIn(folders.data())};
    std::unique_ptr<KeyCapture> keyCapture = makeKeyCapture(x11.get());
    std::unique_ptr<WindowServer> windowServer = makeWindowServer(x11.get());
    std::unique_ptr<Screens> screens = makeScreens();
    IcsEventStore eventStore{IcsEventStore::calendarsFolder(folders.data()), IcsEventStore::extraFiles(folders.data())};
    std::unique_ptr<LocationProvider> location = makeLocationProvider();
    LinuxCredentials credentials{LinuxCredentials::files(folders.home())};
    std::unique_ptr<Pointer> pointer = makePointer(x11.get(), *windowServer);
    std::unique_ptr<Backlights> backlights = makeBacklights();
    AppcastUpdateFramework updates{scheduler, defaults, workspace, BundleInfo::main()};
    std::unique_ptr<PowerSources> powerSources = makePowerSources();
    std::unique_ptr<FocusFilesWriter> focusWriter = makeFocusWriter(desktop, FocusFiles::directory(folders.data()));
    BlueZBluetooth bluetooth{QDBusConnection::systemBus()};
    DBusSessionLock sessionLock{QDBusConnection::sessionBus(), QDBusConnection::systemBus(), DBusSessionLock::currentSessionId()};
    // Destroyed before the session lock it speaks to.
    std::unique_ptr<XScreenSaverLock> screenSaverLock = makeScreenSaverLock(x11.get(), sessionLock);
    XdgLoginItems loginItems{XdgLoginItems::entryPath(folders.config(), QStringLiteral("com.brenvask.Quib")), QCoreApplication::applicationFilePath()};
};

// A wake needs no report of its own: the clock step watcher sees the jump
// of the wall clock at a resume.
LinuxPlatform::LinuxPlatform()
    : d(std::make_unique<Private>())
{
}

LinuxPlatform::~LinuxPlatform() = default;

Services LinuxPlatform::services()
{
    return Services{d->scheduler, d->defaults, *d->notifications, d->workspace, d->soundPlayer, d->audio, *d->keyCapture, *d->windowServer, *d->screens,
                    d->eventStore, *d->location, d->credentials, *d->pointer, *d->backlights, d->updates, *d->powerSources, d->bluetooth, d->sessionLock, d->loginItems,
                    d->folders, d->notificationDatabase};
}
