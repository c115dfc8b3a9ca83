#pragma once

#include "Platform/WindowServer.h"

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
    void observeActivation(Handler handler) override { m_activationHandlers.push_back(std::move(handler)); }
    void observeFullscreenStates(Handler handler) override { m_fullscreenHandlers.push_back(std::move(handler)); }
    void observeStacking(Handler handler) override { m_stackingHandlers.push_back(std::move(handler)); }
    bool hasCompositor() override { return compositor; }
    void observeCompositor(Handler handler) override { m_compositorHandlers.push_back(std::move(handler)); }
    void setInputRegion(QWindow &window, const QRegion &region) override { inputRegions[&window] = region; }
    void excludeFromShadows(QWindow &window) override { withoutShadows.insert(&window); }
    [[nodiscard]] bool moveToLockScreen(QWindow &window) override
    {
        movedToLockScreen.push_back(&window);
        return movesToLockScreen;
    }

    void activate() { report(m_activationHandlers); }
    void changeFullscreenState() { report(m_fullscreenHandlers); }
    void restack() { report(m_stackingHandlers); }
    // A compositing manager starts or stops.
    void setCompositor(bool running)
    {
        compositor = running;
        report(m_compositorHandlers);
    }

    std::optional<QSet<QString>> fullscreen = QSet<QString>();
    bool compositor = true;
    int fullscreenQueries = 0;
    // What moveToLockScreen answers, and the windows it was given.
    bool movesToLockScreen = true;
    std::vector<QWindow *> movedToLockScreen;
    // The last input region given to each window.
    std::map<QWindow *, QRegion> inputRegions;
    // The windows compositors were asked to cast no shadow under.
    std::set<QWindow *> withoutShadows;

private:
    static void report(const std::vector<Handler> &handlers)
    {
        const auto copy = handlers;
        for (const Handler &handler : copy)
            handler();
    }

    std::vector<Handler> m_activationHandlers;
    std::vector<Handler> m_fullscreenHandlers;
    std::vector<Handler> m_stackingHandlers;
    std::vector<Handler> m_compositorHandlers;
};
