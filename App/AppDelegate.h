#pragma once

#include "Alerts/NotchAlert.h"
#include "Alerts/NotchBanner.h"
#include "Root/AppModel.h"
#include "Settings/SettingsRouter.h"
#include "Support/Delay.h"
#include "Support/Lifetime.h"
#include "Support/ObservationLoop.h"
#include "Support/Subscription.h"

#include <QObject>
#include <QPointer>
#include <QPropertyNotifier>

#include <array>
#include <functional>
#include <memory>

class AppNotificationMonitor;
class BatteryMonitor;
class DebugCommands;
class DeviceMonitor;
class ExternalAlertListener;
class FirstFrame;
class FocusMonitor;
class HUDController;
class LockScreenController;
class NotchManager;
class NotchWindowController;
class OnboardingView;
class QMenu;
class SettingsView;

// Owns the root model and the controllers and monitors, runs the app's
// start-up sequence once the event loop is about to start, carries the
// notch's right-click menu, the microphone toast and the finished-timer
// alert, arms the diagnostic channel when asked to, and tidies up when the
// app quits.
class AppDelegate {
public:
    // The timer menu's presets, in minutes.
    static constexpr std::array<int, 9> timerPresets{1, 3, 5, 10, 15, 25, 30, 45, 60};
    static constexpr double micToastDuration = 1.6;
    static constexpr double timerAlertDuration = 6;
    // After launch, on launches after the onboarding was finished.
    static constexpr double fullDiskAccessHintDelay = 6;

    // `bridgeFiles`: the media bridge the model starts at launch.
    explicit AppDelegate(const Services &services, MediaBridgeProcess::Files bridgeFiles = MediaBridgeProcess::Files::bundled());
    ~AppDelegate();
    AppDelegate(const AppDelegate &) = delete;
    AppDelegate &operator=(const AppDelegate &) = delete;

    AppModel &model() { return m_model; }
    // None before launch.
    NotchManager *notchManager() { return m_notchManager.get(); }
    // The lock screen's windows; none before launch.
    LockScreenController *lockScreen() { return m_lockScreen.get(); }
    // The Focus monitor, from launch on (none before).
    FocusMonitor *focus() const { return m_focus.get(); }
    // Other applications' notifications; none before launch.
    AppNotificationMonitor *appNotifications() { return m_appNotifications.get(); }

    // When the start-up sequence does the work the notch's first frame
    // does not show.
    enum class Launch {
        // Before applicationDidFinishLaunching() returns.
        atOnce,
        // Once that frame is drawn (FirstFrame), so it waits for none of it.
        afterFirstFrame,
    };

    // The start-up sequence: loads the model, shows the notch and listens
    // for the session's lock and the requests of other programs (alerts,
    // reopening, the microphone); then, as `launch` says, starts the model's sources (the
    // media bridge, calendars, weather, usage), creates the other
    // controllers and monitors, arms the microphone toast and hot key, the
    // finished-timer alert, the requests to show the permissions and, when
    // "debugHooks" is true, the diagnostic channel, and shows the welcome
    // window until it was finished once, or else the notifications hint 6 s
    // later. Called once.
    void applicationDidFinishLaunching(Launch launch = Launch::atOnce);
    // The clean-up when the app quits (its own quit or a termination
    // signal): the microphone is never left muted by the app, and the media
    // bridge ends without being started again.
    void applicationWillTerminate();
    // Another launch of the app while this one runs.
    void applicationShouldHandleReopen();
    void microphoneToggleRequested();

    // The right-click menu of `owner`'s notch, built anew from the settings
    // and the timer at each call; the notches' menu provider from launch on.
    // Its mixer item opens `owner`'s mixer while that notch exists. The menu
    // deletes itself once it has been shown and hidden; a menu that is never
    // shown belongs to the caller.
    QMenu *makeMenu(NotchWindowController &owner);

    // Shows the settings window, created on first use, and brings it to the
    // front.
    void openSettings();
    // Shows the welcome and permissions window, made on first use; later
    // calls bring the same window forward.
    void showOnboarding();
    // None before the first showOnboarding().
    OnboardingView *onboarding() const { return m_onboarding.get(); }
    // Once in the life of the user defaults, with app notifications on and
    // the notification database unreadable: a banner that leads to the
    // access.
    void suggestFullDiskAccess();
    static NotchBanner fullDiskAccessBanner();
    // Says that the settings file could not be read, so the settings began
    // as the defaults, and where its copy was kept (`displayedCopy`, none
    // when none could be made; `displayedFile` is then left as it was).
    static NotchBanner unreadableSettingsBanner(const QString &displayedFile, const std::optional<QString> &displayedCopy);

    // Hides the settings window; it is kept, with its page, for the next
    // opening.
    void closeSettings();
    // Selects `page` (when it is not already selected) and opens the window.
    void openSettings(SettingsPageID page);
    SettingsRouter &settingsRouter() { return m_settingsRouter; }
    // None until the settings were first opened.
    SettingsView *settingsWindow() const { return m_settingsWindow.get(); }
    void startTimer(int minutes);
    void cancelTimer();
    // Quits the app; the clean-up runs as the event loop ends.
    void quit();

    // The microphone toast after the hot key toggles the mute.
    static NotchAlert micToast(bool muted);
    // The strip shown when a countdown ends.
    static NotchAlert timerAlert();

private:
    // What the notch's first frame does not show.
    void finishLaunching();
    void setUpMicMute();
    void applyMicShortcut();
    void timerFinished();
    void setUpDebugHooks();
    // Shows unreadableSettingsBanner() once the settings tell of a file
    // they could not read.
    void tellUnreadableSettings();

    AppModel m_model;
    const MediaBridgeProcess::Files m_bridgeFiles;
    // Outlives every settings window, so the page survives closing it.
    SettingsRouter m_settingsRouter;
    std::unique_ptr<NotchManager> m_notchManager;
    std::unique_ptr<LockScreenController> m_lockScreen;
    std::unique_ptr<HUDController> m_hud;
    std::unique_ptr<BatteryMonitor> m_battery;
    std::unique_ptr<ExternalAlertListener> m_externalAlerts;
    std::unique_ptr<FocusMonitor> m_focus;
    std::unique_ptr<DeviceMonitor> m_deviceMonitor;
    std::unique_ptr<AppNotificationMonitor> m_appNotifications;
    // Declared after the models and monitors its pages read, so it goes first.
    std::unique_ptr<SettingsView> m_settingsWindow;
    std::unique_ptr<ObservationLoop> m_micPreferenceLoop;
    std::unique_ptr<OnboardingView> m_onboarding;
    Delay m_fullDiskAccessHint;
    QPropertyNotifier m_unreadableSettings;
    // Only while the diagnostic channel is armed.
    std::unique_ptr<DebugCommands> m_debugCommands;
    // From a launch after the first frame on; its call ends with it.
    std::unique_ptr<FirstFrame> m_firstFrame;
    // The notch's menu made last, until it is deleted once hidden: a menu
    // still open as the app quits ends with the delegate.
    QPointer<QMenu> m_menu;
    // Context of the menus' and the permission requests' connections: they
    // end with the delegate.
    QObject m_context;
    // Delegate work handed to longer-lived objects does nothing once the
    // delegate is gone.
    Lifetime m_lifetime;
    // Declared last, ended first.
    Subscription m_reopenRequests;
    Subscription m_microphoneToggleRequests;
    // Only while the diagnostic channel is armed.
    Subscription m_debugRequests;
};
