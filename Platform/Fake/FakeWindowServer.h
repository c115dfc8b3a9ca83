#pragma once

#include "Platform/Fake/FakePanelOverlay.h"
#include "Platform/WindowServer.h"
#include "Support/Observers.h"

#include <QMenu>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <map>
#include <set>
#include <vector>

// Full-screen screens as a test sets them; none means "cannot tell".
// activate(), changeFullscreenState(), restack() and setCompositor() report
// to their observers at once.
class FakeWindowServer final : public WindowServer {
public:
    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() override
    {
        ++fullscreenQueries;
        return fullscreen;
    }
    [[nodiscard]] Subscription observeActivation(Handler handler) override { return m_activation.add(std::move(handler)); }
    [[nodiscard]] Subscription observeFullscreenStates(Handler handler) override { return m_fullscreenStates.add(std::move(handler)); }
    [[nodiscard]] Subscription observeStacking(Handler handler) override { return m_stacking.add(std::move(handler)); }
    bool canCaptureScreen() override { return capturesScreen; }
    bool hasCompositor() override { return compositor; }
    [[nodiscard]] Subscription observeCompositor(Handler handler) override { return m_compositor.add(std::move(handler)); }
    void setInputRegion(QWindow &window, const QRegion &region) override { inputRegions[&window] = region; }
    void setShape(QWindow &window, const std::optional<QRegion> &shape) override { shapes[&window] = shape; }
    void excludeFromShadows(QWindow &window) override { withoutShadows.insert(&window); }
    void showPanel(QWindow &window, const QRect &frame, std::function<void()> show) override
    {
        panelFrames[&window] = frame;
        show();
    }
    void hidePanel(QWindow &window) override { panelFrames.erase(&window); }
    void popUpMenu(QMenu &menu, const QPoint &position) override
    {
        poppedUpMenu = &menu;
        menuPosition = position;
        menu.popup(position);
    }
    [[nodiscard]] bool moveToLockScreen(QWindow &window) override
    {
        movedToLockScreen.push_back(&window);
        return movesToLockScreen;
    }

    bool showsAboveScreenLocker() override { return showsAboveLocker; }

    std::unique_ptr<PanelOverlay> createOverlay(QWindow &window) override
    {
        if (!offersOverlays)
            return nullptr;
        overlays.push_back({&window, std::make_shared<FakePanelOverlay::State>()});
        overlays.back().second->refusesToShow = !overlaysShow;
        overlays.back().second->drawsMasked = overlayDrawsMasked;
        overlays.back().second->framesAhead = overlayFramesAhead;
        return std::make_unique<FakePanelOverlay>(overlays.back().second);
    }

    void activate() { m_activation.notify(); }
    void changeFullscreenState() { m_fullscreenStates.notify(); }
    void restack() { m_stacking.notify(); }
    // A compositing manager starts or stops.
    void setCompositor(bool running)
    {
        compositor = running;
        m_compositor.notify();
    }

    std::optional<QSet<QString>> fullscreen = QSet<QString>();
    bool compositor = true;
    bool capturesScreen = true;
    int fullscreenQueries = 0;
    // What moveToLockScreen answers, and the windows it was given.
    bool movesToLockScreen = true;
    std::vector<QWindow *> movedToLockScreen;
    bool showsAboveLocker = true;
    // The last input region given to each window.
    std::map<QWindow *, QRegion> inputRegions;
    // The last shape given to each window; none for the whole window.
    std::map<QWindow *, std::optional<QRegion>> shapes;
    // The frames of the panels shown and not hidden since.
    std::map<QWindow *, QRect> panelFrames;
    // The menu popped up last, and where.
    QPointer<QMenu> poppedUpMenu;
    QPoint menuPosition;
    // The windows compositors were asked to cast no shadow under.
    std::set<QWindow *> withoutShadows;
    // Whether createOverlay() gives one, and what each overlay made was
    // given, with its window, in the order they were made.
    bool offersOverlays = false;
    // Whether the overlays show when asked (a compositor may not place one).
    bool overlaysShow = true;
    // Whether the overlays made compose masked layers.
    bool overlayDrawsMasked = true;
    // How many frames the overlays made keep ahead.
    int overlayFramesAhead = 1;
    std::vector<std::pair<QWindow *, std::shared_ptr<FakePanelOverlay::State>>> overlays;

private:
    Observers<> m_activation;
    Observers<> m_fullscreenStates;
    Observers<> m_stacking;
    Observers<> m_compositor;
};
