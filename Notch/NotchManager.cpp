#include "Notch/NotchManager.h"

#include "Notch/NotchPanel.h"
#include "Platform/SessionLock.h"
#include "Platform/WindowServer.h"
#include "Root/AppModel.h"
#include "Support/Log.h"

#include <algorithm>

NotchManager::NotchManager(AppModel &model, NotchWindowController::MenuProvider menuProvider)
    : m_model(model)
    , m_menuProvider(std::move(menuProvider))
    , m_fullscreenWork(model.services().scheduler)
{
    const Services &services = model.services();
    m_observations.push_back(services.screens.observeChanges([this] { rebuild(); }));
    m_observations.push_back(services.windowServer.observeActivation([this] { scheduleFullscreenCheck(); }));
    // A window that changes its own state has settled it already.
    m_observations.push_back(services.windowServer.observeFullscreenStates([this] { checkFullscreen(); }));
    m_observations.push_back(services.windowServer.observeStacking([this] { raisePanels(); }));
    m_observations.push_back(services.sessionLock.observe([this](SessionLock::Change change) { setLocked(change == SessionLock::Change::locked); }));
    rebuild();
    observePreferences();
}

NotchManager::~NotchManager()
{
    // Nothing reaches the manager while its panels close.
    m_observations.clear();
    for (const auto &controller : m_controllers)
        controller->close();
}

QList<Screens::Screen> NotchManager::selectedScreens(const QList<Screens::Screen> &screens, DisplayMode mode, bool simulatedNotch)
{
    const auto hasHousing = [](const Screens::Screen &screen) { return screen.safeAreaTopInset > 0; };
    QList<Screens::Screen> candidates = screens;
    if (!simulatedNotch)
        candidates.removeIf([&](const Screens::Screen &screen) { return !hasHousing(screen); });

    switch (mode) {
    case DisplayMode::all:
        return candidates;
    case DisplayMode::notched: {
        QList<Screens::Screen> notched = candidates;
        notched.removeIf([&](const Screens::Screen &screen) { return !hasHousing(screen); });
        if (notched.isEmpty() && !candidates.isEmpty())
            notched.append(candidates.first());
        return notched;
    }
    case DisplayMode::main:
        // The primary screen, and only when it is a candidate.
        if (!screens.isEmpty() && candidates.contains(screens.first()))
            return {screens.first()};
        return {};
    }
    return {};
}

void NotchManager::rebuild()
{
    for (const auto &controller : m_controllers)
        controller->close();
    m_controllers.clear();
    const Preferences &preferences = m_model.preferences;
    const auto screens = selectedScreens(m_model.services().screens.screens(), preferences.displayMode.value(), preferences.simulatedNotch.value());
    for (const Screens::Screen &screen : screens) {
        m_controllers.push_back(std::make_unique<NotchWindowController>(screen, m_model, m_menuProvider));
        if (m_locked)
            m_controllers.back()->setPaused(true);
    }
    checkFullscreen();
}

void NotchManager::observePreferences()
{
    Preferences &preferences = m_model.preferences;
    // A panel is never reconfigured: its frame, metrics and content are
    // fixed when it is built, so these settings replace every panel. Other
    // settings the notch reads take effect in place.
    m_preferences = std::make_unique<ObservationLoop>(
        m_model.services().scheduler,
        [&preferences] {
            preferences.displayMode.value();
            preferences.simulatedNotch.value();
            preferences.simulatedStyle.value();
            preferences.hideFromScreenCapture.value();
            preferences.idleActivity.value();
            preferences.nowPlayingEnabled.value();
            preferences.calendarEnabled.value();
            preferences.hideInFullscreen.value();
        },
        [this] { rebuild(); });
}

void NotchManager::scheduleFullscreenCheck()
{
    checkFullscreen();
    m_fullscreenWork.start(fullscreenRecheckDelay, [this] { checkFullscreen(); });
}

void NotchManager::checkFullscreen()
{
    if (!m_model.preferences.hideInFullscreen.value()) {
        for (const auto &controller : m_controllers)
            controller->viewModel().setSuppressed(false);
        return;
    }
    const auto fullscreen = m_model.services().windowServer.fullscreenDisplayIdentifiers();
    // Without an answer the panels keep what they have.
    if (!fullscreen)
        return;
    // "Main" stands for every screen.
    const bool all = fullscreen->contains(QStringLiteral("Main"));
    for (const auto &controller : m_controllers) {
        const QString &identifier = controller->screen().identifier;
        const bool suppressed = all || (!identifier.isEmpty() && fullscreen->contains(identifier));
        if (suppressed != controller->viewModel().isSuppressed()) {
            qCInfo(lcUi, suppressed ? "Quib: a full-screen window on the screen \"%s\"; its notch hides" : "Quib: no full-screen window on the screen \"%s\"; its notch shows",
                   qPrintable(identifier));
        }
        controller->setSuppressed(suppressed);
    }
}

void NotchManager::raisePanels()
{
    for (const auto &controller : m_controllers)
        controller->panel().raise();
}

void NotchManager::setLocked(bool locked)
{
    m_locked = locked;
    for (const auto &controller : m_controllers)
        controller->setPaused(locked);
}

void NotchManager::debugOpenMixerFromMenu()
{
    for (const auto &controller : m_controllers)
        controller->openMixer();
}
