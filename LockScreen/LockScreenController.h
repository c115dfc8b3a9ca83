#pragma once

#include "LockScreen/ClosingLockWindows.h"
#include "LockScreen/LockBackdrops.h"
#include "LockScreen/LockKeepAwake.h"
#include "LockScreen/LockScreenState.h"
#include "Platform/Screens.h"
#include "Support/Delay.h"
#include "Support/ObservationLoop.h"
#include "Support/Scheduler.h"
#include "Support/Subscription.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class AppModel;
class LockMuteIndicator;
class LockScreenPanel;
class LockScreenPlayerView;
class LockScreenWindow;

// Puts the app's own windows above the lock screen while the session is
// locked: the player panel (player card and weather pill), a blurred
// backdrop on every screen while the card is large or shows lyrics, and the
// mute indicator. It plays a sound on lock and unlock, keeps the display
// awake for a while after locking, and hides the player once playback has
// stayed paused for the idle time. The backdrops and the player's glass are
// LockBackdrops', the keep-awake LockKeepAwake's, and the windows on their
// way out ClosingLockWindows'. Created once at launch, right after the notch
// manager. Main thread only.
class LockScreenController {
public:
    static constexpr QSize panelSize{440, 640};
    // How high above the first screen's bottom edge the panel sits, as a
    // share of the screen's height (before the offset setting).
    static constexpr double panelLift = 0.24;
    // `playerBottomInset` is the panel's distance from the bottom edge plus
    // this.
    static constexpr double insetMargin = 10;
    static constexpr double previewDuration = 20;
    static constexpr double loginScanInterval = LockBackdrops::loginScanInterval;
    static constexpr double playerFadeIn = 0.35;
    static constexpr double playerFadeOut = 0.2;
    static constexpr double backdropFadeIn = LockBackdrops::fadeIn;
    static constexpr double backdropFadeOut = 0.45;
    // What the keep-awake request is called.
    static const QString keepAwakeReason;

    explicit LockScreenController(AppModel &model);
    ~LockScreenController();
    LockScreenController(const LockScreenController &) = delete;
    LockScreenController &operator=(const LockScreenController &) = delete;

    // Shows the player on the desktop for 20 s without locking (the
    // diagnostic channel's "lock-preview"); nothing while locked.
    void preview();

    LockScreenState &state() { return m_state; }
    LockMuteIndicator &muteIndicator() { return *m_muteIndicator; }

    // What is on screen now.
    bool isLocked() const { return m_isLocked; }
    bool isPreview() const { return m_isPreview; }
    LockScreenPanel *playerPanel() const;
    QList<LockScreenPanel *> backdrops() const;
    bool isTrackingLoginUI() const { return m_backdrops.isTrackingLoginUI(); }
    bool isKeepingAwake() const { return m_keepAwake.isKeepingAwake(); }

    // The player panel's rectangle on the first of `screens` (global
    // coordinates, y downwards): 440 × 640, centred, its bottom edge 24 % of
    // the screen's height plus `lockOffset` (points, up) above the screen's
    // bottom edge, rounded to whole points. None without a screen.
    static std::optional<QRect> frame(const QList<Screens::Screen> &screens, double lockOffset);
    // The distance from the bottom edge of `screen` to the bottom edge of
    // `rect`, plus 10.
    static double bottomInset(const QRect &rect, const QRect &screen);

private:
    // The player panel and its view.
    struct Player {
        std::unique_ptr<LockScreenWindow> window;
        LockScreenPlayerView *view = nullptr;
    };

    void didLock();
    void didUnlock();
    void refresh();
    bool wantsPlayer() const;
    bool wantsWeather() const;
    std::optional<QRect> frame() const;
    void updateInset(const QRect &rect);
    void show(bool onLockScreen);
    void hide();
    void updateBackdrop();
    void updateIdleTimer();
    void observeContent();
    void observeBackdrop();
    void observeLyrics();

    AppModel &m_model;
    Scheduler &m_scheduler;
    // Read by the views of every window below: declared before them.
    LockScreenState m_state;
    ClosingLockWindows m_closing;
    LockBackdrops m_backdrops;
    std::optional<Player> m_player;
    bool m_isLocked = false;
    bool m_isPreview = false;
    Delay m_previewWork;
    Delay m_idleWork;
    bool m_playerIdleExpired = false;
    LockKeepAwake m_keepAwake;
    std::unique_ptr<LockMuteIndicator> m_muteIndicator;
    std::unique_ptr<ObservationLoop> m_contentLoop;
    std::unique_ptr<ObservationLoop> m_backdropLoop;
    std::unique_ptr<ObservationLoop> m_lyricsLoop;
    // Declared last, ended first.
    Subscription m_lockChanges;
};
