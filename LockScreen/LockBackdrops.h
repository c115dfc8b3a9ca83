#pragma once

#include "Support/RepeatingTimer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

class AppModel;
class ClosingLockWindows;
class LockBackdropView;
class LockScreenPanel;
class LockScreenPlayerView;
class LockScreenState;
class LockScreenWindow;

// The blurred backdrops, one on every screen, while the player card is large
// or shows lyrics; the player's glass, which shows what lies beneath it; and,
// while locked, the locker's login controls that the first backdrop leaves
// clear. Main thread only.
class LockBackdrops {
public:
    static constexpr double fadeIn = 0.6;
    static constexpr double loginScanInterval = 1;

    LockBackdrops(AppModel &model, LockScreenState &state, ClosingLockWindows &closing);
    ~LockBackdrops();
    LockBackdrops(const LockBackdrops &) = delete;
    LockBackdrops &operator=(const LockBackdrops &) = delete;

    // The first screen as it shows now, before the player appears on it,
    // and kept until forgotten: the glass without a compositor and the
    // backdrops show it, since a later grab would hold the player itself.
    void takeScreenBeneath();
    void forgetScreenBeneath();
    bool hasScreenBeneath() const { return !m_screenBeneath.isNull(); }

    // The player whose glass shows what is beneath it; null for none.
    void setPlayer(LockScreenPanel *panel, LockScreenPlayerView *view);
    // Hands the player what lies beneath its glass: the first screen's
    // backdrop while there is one, else the screen before the player
    // appeared.
    void updateGlass();

    // Shows a backdrop on every screen, fading in; `isLocked`: above the
    // lock screen, with the login controls tracked.
    void show(bool isLocked);
    // Fades the backdrops out over `duration` and stops tracking.
    void remove(double duration);
    bool isEmpty() const { return m_backdrops.empty(); }
    QList<LockScreenPanel *> panels() const;
    bool isTrackingLoginUI() const { return m_loginTimer.isActive(); }

private:
    struct Backdrop {
        std::unique_ptr<LockScreenWindow> window;
        LockBackdropView *view = nullptr;
    };

    // The part of the screen beneath at `area` (global coordinates); null
    // when the picture does not cover it all.
    QImage screenBeneath(const QRect &area) const;
    void stopTrackingLoginUI();
    void updateLoginItems();

    AppModel &m_model;
    LockScreenState &m_state;
    ClosingLockWindows &m_closing;
    QImage m_screenBeneath;
    QPoint m_screenBeneathOrigin;
    LockScreenPanel *m_playerPanel = nullptr;
    LockScreenPlayerView *m_playerView = nullptr;
    std::vector<Backdrop> m_backdrops;
    RepeatingTimer m_loginTimer;
    // Declared last, destroyed first: a blur that finishes later finds
    // nothing.
    QObject m_context;
};
