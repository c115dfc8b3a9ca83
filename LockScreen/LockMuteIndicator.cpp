#include "LockScreen/LockMuteIndicator.h"

#include "Audio/MicMute.h"
#include "Audio/OutputMute.h"
#include "LockScreen/LockScreenPanel.h"
#include "Notch/MicMutedCompactContent.h"
#include "Platform/WindowServer.h"
#include "Preferences/Preferences.h"
#include "Shared/NotchShapeLayers.h"
#include "Shared/NotchSizes.h"
#include "Support/Log.h"
#include "Support/ObservationLoop.h"

#include <QGraphicsObject>

#include <cmath>

namespace {

// The panel's root: holds the silhouette's items, draws nothing itself.
class Container final : public QGraphicsObject {
public:
    explicit Container(const QSizeF &size)
        : m_size(size)
    {
        setFlag(ItemHasNoContents);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    QSizeF m_size;
};

} // namespace

LockMuteIndicator::Layout LockMuteIndicator::layout(const Screens::Screen &screen, const NotchMetrics &metrics)
{
    const double w = metrics.notchSize.width();
    const double h = metrics.notchSize.height();
    const double t = metrics.topInset;
    const double shapeWidth = w + 2 * sideGrowth;
    const int width = int(std::ceil(shapeWidth));
    const int height = int(std::ceil(t + h));
    // std::round takes halves away from zero.
    const int x = int(std::round(screen.frame.x() + screen.frame.width() / 2.0 - width / 2.0));
    // The compact notch's corners.
    const NotchSizes::Radii radii = NotchSizes(metrics, {}).radii(NotchState::compact(CompactKind::micMuted));
    return Layout{
        .frame = QRect(x, screen.frame.y(), width, height),
        .shape = NotchGeometry{.width = shapeWidth, .height = h, .top = radii.top, .bottom = radii.bottom},
        .content = QRectF((width - shapeWidth) / 2, t, shapeWidth, h),
    };
}

std::optional<Screens::Screen> LockMuteIndicator::notchScreen(const QList<Screens::Screen> &screens)
{
    for (const Screens::Screen &screen : screens) {
        if (screen.safeAreaTopInset > 0)
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

LockMuteIndicator::LockMuteIndicator(MicMute &micMute, OutputMute &outputMute, Preferences &preferences, const Services &services,
                                     QBindable<bool> hasCompositor)
    : m_micMute(micMute)
    , m_outputMute(outputMute)
    , m_preferences(preferences)
    , m_services(services)
    , m_hasCompositor(hasCompositor)
{
    m_observation = std::make_unique<ObservationLoop>(
        services.scheduler,
        [this] {
            m_outputMute.isMuted();
            m_micMute.isMuted();
            m_preferences.showSoundMutedIcon.value();
            m_preferences.showMicMutedIcon.value();
        },
        [this] {
            if (wantsIndicator())
                show();
            else
                hide();
        });
}

LockMuteIndicator::~LockMuteIndicator() = default;

bool LockMuteIndicator::wantsIndicator() const
{
    return m_locked && m_services.windowServer.showsAboveScreenLocker()
        && ((m_preferences.showSoundMutedIcon.value() && m_outputMute.isMuted())
            || (m_preferences.showMicMutedIcon.value() && m_micMute.isMuted()));
}

void LockMuteIndicator::show()
{
    if (m_panel)
        return;
    const std::optional<Screens::Screen> screen = notchScreen(m_services.screens.screens());
    if (!screen)
        return;
    const NotchMetrics metrics(*screen, m_preferences.simulatedStyle.value());
    const Layout layout = LockMuteIndicator::layout(*screen, metrics);

    auto *root = new Container(layout.frame.size());
    m_shapes = std::make_unique<NotchShapeLayers>(metrics, QRectF(QPointF(), layout.frame.size()), m_services.scheduler);
    m_shapes->backgroundView()->setParentItem(root);
    m_shapes->contentView()->setParentItem(root);
    m_shapes->set(layout.shape);
    // The compact mute strip, following the mute models and the icon
    // settings while the panel is shown.
    auto *view = new MicMutedCompactContent(
        [this] {
            return MicMutedCompactContent::Muted{m_preferences.showMicMutedIcon.value() && m_micMute.isMuted(),
                                                 m_preferences.showSoundMutedIcon.value() && m_outputMute.isMuted()};
        },
        m_shapes->contentView());
    view->setSize(layout.content.size());
    view->setPos(layout.content.topLeft());

    m_panel = std::make_unique<LockScreenPanel>(layout.frame, root, m_services.windowServer, m_hasCompositor, LockScreenPanel::Mouse::ignores);
    m_panel->setSilhouette(m_shapes->silhouette());
    m_panel->show();
    if (!m_services.windowServer.moveToLockScreen(*m_panel->windowHandle()))
        qCWarning(lcUi, "Quib: could not show the muted icon on the lock screen");
}

void LockMuteIndicator::hide()
{
    m_panel.reset();
    m_shapes.reset();
}
