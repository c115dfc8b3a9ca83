#include "LockScreen/LockScreenController.h"

#include "LockScreen/LockMuteIndicator.h"
#include "LockScreen/LockScreenPanel.h"
#include "LockScreen/LockScreenPlayerView.h"
#include "LockScreen/LockScreenWindow.h"
#include "Platform/WindowServer.h"
#include "Root/AppModel.h"
#include "Support/Log.h"

#include <QWindow>

#include <algorithm>
#include <cmath>

const QString LockScreenController::keepAwakeReason = QStringLiteral("Quib: tela de bloqueio");

namespace {

// An offset beyond this moves the panel far off every screen; the bound
// keeps the arithmetic in whole points.
constexpr double offsetBound = 1e6;

} // namespace

LockScreenController::LockScreenController(AppModel &model)
    : m_model(model)
    , m_scheduler(model.services().scheduler)
    , m_state(model.services().audio)
    , m_closing([this] {
        if (!m_player && !m_closing.isFadingOut())
            m_backdrops.forgetScreenBeneath();
    })
    , m_backdrops(model, m_state, m_closing)
    , m_previewWork(m_scheduler)
    , m_idleWork(m_scheduler)
    , m_keepAwake(model.services().sessionLock, m_scheduler, keepAwakeReason)
    , m_muteIndicator(
          std::make_unique<LockMuteIndicator>(model.micMute, model.outputMute, model.preferences, model.services(), model.bindableHasCompositor()))
{
    m_lockChanges = model.services().sessionLock.observe([this](SessionLock::Change change) {
        if (change == SessionLock::Change::locked)
            didLock();
        else
            didUnlock();
    });
    observeContent();
    observeBackdrop();
    observeLyrics();
}

LockScreenController::~LockScreenController()
{
    if (m_player)
        m_state.volume().stopObserving();
}

LockScreenPanel *LockScreenController::playerPanel() const
{
    return m_player ? &m_player->window->panel() : nullptr;
}

QList<LockScreenPanel *> LockScreenController::backdrops() const
{
    return m_backdrops.panels();
}

std::optional<QRect> LockScreenController::frame(const QList<Screens::Screen> &screens, double lockOffset)
{
    if (screens.isEmpty())
        return std::nullopt;
    const QRect screen = screens.first().frame;
    const double offset = std::isfinite(lockOffset) ? std::clamp(lockOffset, -offsetBound, offsetBound) : 0;
    const double x = std::round(screen.x() + screen.width() / 2.0 - panelSize.width() / 2.0);
    // The lift is the bottom edge's height above the screen's bottom
    // edge; y grows downwards here.
    const double lift = std::round(panelLift * screen.height() + offset);
    const double y = screen.y() + screen.height() - lift - panelSize.height();
    return QRect(QPoint(int(x), int(y)), panelSize);
}

double LockScreenController::bottomInset(const QRect &rect, const QRect &screen)
{
    return double(screen.y() + screen.height()) - double(rect.y() + rect.height()) + insetMargin;
}

std::optional<QRect> LockScreenController::frame() const
{
    return frame(m_model.services().screens.screens(), m_model.preferences.lockOffset.value());
}

void LockScreenController::didLock()
{
    m_isLocked = true;
    m_muteIndicator->setLocked(true);
    if (m_muteIndicator->wantsIndicator())
        m_muteIndicator->show();
    else
        m_muteIndicator->hide();
    m_isPreview = false;
    m_previewWork.cancel();
    m_playerIdleExpired = false;
    hide();
    if (m_model.preferences.soundOnLock.value())
        m_model.sounds.play(Sounds::Kind::lockChime);
    m_keepAwake.start(m_model.preferences.keepAwakeMinutes.value());
    updateIdleTimer();
    refresh();
}

void LockScreenController::didUnlock()
{
    m_isLocked = false;
    m_muteIndicator->setLocked(false);
    if (m_muteIndicator->wantsIndicator())
        m_muteIndicator->show();
    else
        m_muteIndicator->hide();
    m_idleWork.cancel();
    m_keepAwake.stop();
    hide();
    if (m_model.preferences.soundOnUnlock.value())
        m_model.sounds.play(Sounds::Kind::unlock);
}

bool LockScreenController::wantsPlayer() const
{
    return m_model.preferences.lockScreenPlayer.value() && m_model.nowPlaying.hasMedia() && !m_playerIdleExpired;
}

bool LockScreenController::wantsWeather() const
{
    return m_model.preferences.lockWeather.value() && m_model.weather.temperature().has_value() && m_model.weather.code().has_value();
}

void LockScreenController::refresh()
{
    // Where nothing shows above the locker (a Wayland session), the panels
    // stay off while locked; the settings' preview still shows them.
    const bool shows = !m_isLocked || m_model.services().windowServer.showsAboveScreenLocker();
    const bool player = shows && wantsPlayer();
    const bool weather = shows && wantsWeather();
    // The player view animates its widgets in and out on these.
    m_state.setShowsPlayer(player);
    m_state.setShowsWeather(weather);
    if (!player && !weather) {
        hide();
        return;
    }
    if (!m_player) {
        show(m_isLocked);
        return;
    }
    if (const std::optional<QRect> rect = frame()) {
        LockScreenPanel &panel = m_player->window->panel();
        if (*rect != panel.geometry()) {
            panel.setFrame(*rect);
            m_backdrops.updateGlass();
        }
        updateInset(*rect);
    }
}

void LockScreenController::updateInset(const QRect &rect)
{
    const QList<Screens::Screen> screens = m_model.services().screens.screens();
    if (screens.isEmpty())
        return;
    m_state.setPlayerBottomInset(bottomInset(rect, screens.first().frame));
}

void LockScreenController::show(bool onLockScreen)
{
    const std::optional<QRect> rect = frame();
    if (!rect)
        return;
    // Without a compositor the glass shows this picture. A panel still
    // fading out would be in a new one: the picture taken before it stays.
    if (!m_backdrops.hasScreenBeneath() || !m_closing.isFadingOut())
        m_backdrops.takeScreenBeneath();
    auto *view = new LockScreenPlayerView(m_state, m_model.nowPlaying, m_model.weather, m_model.preferences, m_model.services().scheduler,
                                          m_model.bindableHasCompositor());
    auto window = std::make_unique<LockScreenWindow>(
        m_scheduler, std::make_unique<LockScreenPanel>(*rect, view, m_model.services().windowServer, m_model.bindableHasCompositor(),
                                                       LockScreenPanel::Mouse::takes));
    LockScreenPanel &panel = window->panel();
    // The empty part of the panel shows and takes nothing.
    panel.setSilhouette(view->silhouette());
    QObject::connect(view, &LockScreenPlayerView::silhouetteChanged, &panel, [&panel, view] { panel.setSilhouette(view->silhouette()); });
    panel.setWindowOpacity(0);
    panel.show();
    panel.raise();
    if (onLockScreen && !(panel.windowHandle() && m_model.services().windowServer.moveToLockScreen(*panel.windowHandle())))
        qCWarning(lcUi, "Quib: could not move the player above the lock screen");
    m_state.volume().startObserving();
    updateInset(*rect);
    window->fade(1, playerFadeIn);
    m_player = Player{std::move(window), view};
    m_backdrops.setPlayer(&panel, view);
    m_backdrops.updateGlass();
    updateBackdrop();
}

void LockScreenController::hide()
{
    m_backdrops.remove(playerFadeOut);
    m_state.setExpanded(false);
    m_state.setShowLyrics(false);
    if (m_player) {
        std::unique_ptr<LockScreenWindow> window = std::move(m_player->window);
        m_player.reset();
        m_backdrops.setPlayer(nullptr, nullptr);
        m_state.volume().stopObserving();
        m_closing.fadeOut(std::move(window), playerFadeOut);
    }
}

void LockScreenController::updateBackdrop()
{
    if (m_player && m_state.showsBackdrop()) {
        if (!m_backdrops.isEmpty())
            return;
        m_backdrops.show(m_isLocked);
        // The player stays above its backdrops.
        LockScreenPanel &panel = m_player->window->panel();
        panel.raise();
        if (m_isLocked && panel.windowHandle())
            static_cast<void>(m_model.services().windowServer.moveToLockScreen(*panel.windowHandle()));
        return;
    }
    if (!m_backdrops.isEmpty()) {
        m_backdrops.remove(backdropFadeOut);
        m_backdrops.updateGlass();
    }
}

void LockScreenController::updateIdleTimer()
{
    m_idleWork.cancel();
    if (!m_isLocked || m_model.nowPlaying.isPlaying())
        return;
    m_idleWork.start(m_model.preferences.lockIdleMinutes.value() * 60, [this] {
        if (!m_isLocked || m_model.nowPlaying.isPlaying())
            return;
        m_playerIdleExpired = true;
        refresh();
    });
}

void LockScreenController::observeContent()
{
    m_contentLoop = std::make_unique<ObservationLoop>(
        m_scheduler,
        [this] {
            m_model.nowPlaying.hasMedia();
            m_model.nowPlaying.isPlaying();
            // Both read every time: a binding whose reads grow while it is
            // notified is not safe.
            m_model.weather.temperature();
            m_model.weather.code();
            m_model.preferences.lockScreenPlayer.value();
            m_model.preferences.lockWeather.value();
            m_model.preferences.lockOffset.value();
            m_model.preferences.lockIdleMinutes.value();
        },
        [this] {
            if (m_isLocked) {
                if (m_model.nowPlaying.isPlaying())
                    m_playerIdleExpired = false;
                updateIdleTimer();
                refresh();
            } else if (m_isPreview) {
                refresh();
            }
        });
}

void LockScreenController::observeBackdrop()
{
    m_backdropLoop = std::make_unique<ObservationLoop>(m_scheduler, [this] { m_state.showsBackdrop(); }, [this] { updateBackdrop(); });
}

void LockScreenController::observeLyrics()
{
    m_lyricsLoop = std::make_unique<ObservationLoop>(
        m_scheduler,
        [this] {
            m_state.showLyrics();
            m_model.nowPlaying.title();
            m_model.nowPlaying.artist();
        },
        [this] {
            if (!m_state.showLyrics())
                return;
            const NowPlayingModel &song = m_model.nowPlaying;
            m_model.lyrics.load(song.title(), song.artist(), song.album(), song.duration());
        });
}

void LockScreenController::preview()
{
    if (m_isLocked)
        return;
    m_isPreview = true;
    m_playerIdleExpired = false;
    refresh();
    m_previewWork.start(previewDuration, [this] {
        if (m_isLocked)
            return;
        m_isPreview = false;
        hide();
    });
}
