#pragma once

#include "Notch/NotchViewModel.h"
#include "Platform/Screens.h"
#include "Support/Delay.h"
#include "Support/RepeatingTimer.h"
#include "Support/Scheduler.h"
#include "Support/Subscription.h"

#include <QObject>
#include <QPoint>
#include <QPropertyNotifier>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class NotchPanel;
class NotchRootView;
class NotchShapeLayers;
class QGraphicsScene;
class QMenu;

// The notch of one screen: its panel, the panel's view model, and the
// pointer rules that open and close it. The panel lets clicks through except
// while the pointer is over the current silhouette (hovering); hovering opens
// the panel after a delay (or a click does, when opening on hover is off),
// leaving closes it, and the volume mixer opens and closes on its own rules.
//
// While clicks pass through, no pointer events reach the app, so the pointer
// is read when it moves (at most as often as the rates below: often while it
// is near the panel, rarely when it is elsewhere), or, where the pointer
// cannot report motion, polled at those rates.
class NotchWindowController : public QObject {
    Q_OBJECT
public:
    // Below the panel, pointer positions are still examined this far down.
    static constexpr double bandBelowPanel = 4;
    // Leaving the silhouette closes the open panel after this delay...
    static constexpr double closeDelay = 0.15;
    // ...and the mixer after this one.
    static constexpr double mixerCloseDelay = 0.25;
    static constexpr double nearPollInterval = 1.0 / 60;
    static constexpr double farPollInterval = 0.25;

    // Makes the right-click menu of `owner`'s panel, which then shows it;
    // none for no menu.
    using MenuProvider = std::function<QMenu *(NotchWindowController &owner)>;

    // An empty `menuProvider` gives the panel no menu.
    NotchWindowController(const Screens::Screen &screen, AppModel &app, MenuProvider menuProvider);
    ~NotchWindowController() override;

    const Screens::Screen &screen() const { return m_screen; }
    NotchViewModel &viewModel() { return *m_viewModel; }
    NotchPanel &panel() { return *m_panel; }
    bool isHovering() const { return m_hovering; }

    // Closes the mixer, stops following the pointer and closes the panel.
    void close();
    // Full-screen suppression: closes everything and lets every click through.
    void setSuppressed(bool suppressed);
    // While the session is locked the panel lies under the locker: its
    // animations stop where they stand and the window keeps its last frame
    // and the shape it was drawn for. Every animation is a function of the
    // time since its start, so each resumes where it would have been.
    void setPaused(bool paused);
    // Opens the mixer pinned: hovering then opens the mixer instead of the
    // open panel, until its close button unpins it.
    void openMixer();
    void setMixerOpen(bool open);

private:
    void closePinnedMixer();
    void open();
    void mouseMoved();
    void mouseDown();
    bool rightMouseDown(const QPoint &globalPosition);
    void setHovering(bool hovering);
    void releaseBannerHover();
    void schedule(double after, std::function<void()> action);
    void startMouseMonitoring();
    void pollPointer();
    void pointerMoved();
    double pollInterval() const;
    bool isNearPanel(const QPoint &position) const;
    bool holdsMixerForDebugging() const;
    void updateWindowShape();

    const Screens::Screen m_screen;
    AppModel &m_model;
    Scheduler &m_scheduler;
    const MenuProvider m_menuProvider;
    std::unique_ptr<NotchViewModel> m_viewModel;
    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<NotchShapeLayers> m_shapes;
    NotchRootView *m_rootView = nullptr;
    std::unique_ptr<NotchPanel> m_panel;
    bool m_hovering = false;
    // The banner centre was told that its banner is hovered.
    bool m_hoversBanner = false;
    Delay m_hoverWork;
    Delay m_mixerCloseWork;
    RepeatingTimer m_pointerPoll;
    // Following motion: reads wait for the rate's interval after the last.
    bool m_motionPending = false;
    bool m_closed = false;
    // Under a screen locker: no repaints and no new window shape.
    bool m_paused = false;
    Delay m_motionThrottle;
    std::optional<QPoint> m_lastPointer;
    QPropertyNotifier m_suppressedNotifier;
    // Following the pointer's motion; none while the pointer is polled.
    // Declared last, ended first.
    std::optional<Subscription> m_pointerMotion;
};
