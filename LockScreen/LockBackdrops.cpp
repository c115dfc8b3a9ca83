#include "LockScreen/LockBackdrops.h"

#include "LockScreen/BlurBackdrop.h"
#include "LockScreen/ClosingLockWindows.h"
#include "LockScreen/LockBackdropView.h"
// Completes the lyrics view the backdrop header hands out.
#include "LockScreen/LyricsView.h"
#include "LockScreen/LockScreenPanel.h"
#include "LockScreen/LockScreenPlayerView.h"
#include "LockScreen/LockScreenState.h"
#include "LockScreen/LockScreenWindow.h"
#include "LockScreen/LoginUILocator.h"
#include "Root/AppModel.h"
#include "Platform/Screens.h"
#include "Platform/WindowServer.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QWindow>

#include <utility>

LockBackdrops::LockBackdrops(AppModel &model, LockScreenState &state, ClosingLockWindows &closing)
    : m_model(model)
    , m_state(state)
    , m_closing(closing)
    , m_loginTimer(model.services().scheduler)
{
}

LockBackdrops::~LockBackdrops() = default;

void LockBackdrops::takeScreenBeneath()
{
    const QRect screen = m_model.services().screens.screens().first().frame;
    m_screenBeneath = Panel::grabScreen(m_model.services().windowServer, screen);
    m_screenBeneathOrigin = screen.topLeft();
}

void LockBackdrops::forgetScreenBeneath()
{
    m_screenBeneath = QImage();
}

void LockBackdrops::setPlayer(LockScreenPanel *panel, LockScreenPlayerView *view)
{
    m_playerPanel = panel;
    m_playerView = view;
}

QList<LockScreenPanel *> LockBackdrops::panels() const
{
    QList<LockScreenPanel *> panels;
    for (const Backdrop &backdrop : m_backdrops)
        panels.append(&backdrop.window->panel());
    return panels;
}

void LockBackdrops::updateGlass()
{
    if (!m_playerView)
        return;
    const QRect frame = m_playerPanel->geometry();
    if (m_backdrops.empty()) {
        m_playerView->setBeneath(m_screenBeneath, QPointF(m_screenBeneathOrigin - frame.topLeft()));
        return;
    }
    // The backdrop as its window shows it: what it leaves clear is black
    // without a compositor.
    const LockScreenPanel &backdrop = m_backdrops.front().window->panel();
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    backdrop.scene()->render(&painter, QRectF(picture.rect()), QRectF(frame.translated(-backdrop.geometry().topLeft())));
    painter.end();
    m_playerView->setBeneath(picture, QPointF());
}

QImage LockBackdrops::screenBeneath(const QRect &area) const
{
    if (m_screenBeneath.isNull())
        return {};
    const QRect inPicture = area.translated(-m_screenBeneathOrigin);
    const QRect pictured(QPoint(), m_screenBeneath.deviceIndependentSize().toSize());
    if (!pictured.contains(inPicture))
        return {};
    if (inPicture == pictured)
        return m_screenBeneath;
    // The copy keeps the picture's pixel ratio.
    const double ratio = m_screenBeneath.devicePixelRatio();
    return m_screenBeneath.copy(QRectF(QPointF(inPicture.topLeft()) * ratio, QSizeF(inPicture.size()) * ratio).toRect());
}

void LockBackdrops::show(bool isLocked)
{
    const QList<Screens::Screen> screens = m_model.services().screens.screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect screen = screens[i].frame;
        const auto role = i == 0 ? LockBackdropView::Role::main : LockBackdropView::Role::secondary;
        // The screen before the player appeared: the player is on it now.
        auto *view = new LockBackdropView(m_state, m_model.lyrics, m_model.nowPlaying, m_model.services().scheduler, m_model.services().windowServer,
                                          m_model.bindableHasCompositor(), screen.size(), role, screenBeneath(screen));
        auto window = std::make_unique<LockScreenWindow>(
            m_model.services().scheduler, std::make_unique<LockScreenPanel>(screen, view, m_model.services().windowServer, m_model.bindableHasCompositor(),
                                                                            LockScreenPanel::Mouse::ignores));
        LockScreenPanel &panel = window->panel();
        panel.setWindowOpacity(0);
        panel.show();
        panel.raise();
        // A backdrop that stays below the locker only hides less.
        if (isLocked && panel.windowHandle())
            static_cast<void>(m_model.services().windowServer.moveToLockScreen(*panel.windowHandle()));
        window->fade(1, fadeIn);
        m_backdrops.push_back(Backdrop{std::move(window), view});
    }
    // The player's glass stands on the first screen's backdrop, whose blur
    // comes later.
    if (!m_backdrops.empty())
        QObject::connect(m_backdrops.front().view->blur(), &BlurBackdrop::beneathBlurred, &m_context, [this] { updateGlass(); });
    updateGlass();
    stopTrackingLoginUI();
    if (!isLocked)
        return;
    updateLoginItems();
    m_loginTimer.start(loginScanInterval, [this] { updateLoginItems(); });
}

void LockBackdrops::remove(double duration)
{
    stopTrackingLoginUI();
    // The list is empty before the fades start.
    for (Backdrop &backdrop : std::exchange(m_backdrops, {}))
        m_closing.fadeOut(std::move(backdrop.window), duration);
}

void LockBackdrops::stopTrackingLoginUI()
{
    m_loginTimer.stop();
    if (!m_state.loginItems().isEmpty())
        m_state.setLoginItems({});
}

void LockBackdrops::updateLoginItems()
{
    const QList<Screens::Screen> screens = m_model.services().screens.screens();
    if (screens.isEmpty() || m_backdrops.empty()) {
        stopTrackingLoginUI();
        return;
    }
    const QRect screen = screens.first().frame;
    QList<LoginUILocator::Item> items = LoginUILocator::items(screen);
    for (LoginUILocator::Item &item : items)
        item.frame.translate(-screen.topLeft());
    if (items != m_state.loginItems())
        m_state.setLoginItems(items);
}
