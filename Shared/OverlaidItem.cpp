#include "Shared/OverlaidItem.h"

#include "Shared/FrameClock.h"
#include "Shared/OverlayHost.h"
#include "Shared/OverlayPresenter.h"

#include <QGraphicsScene>

OverlaidItem::OverlaidItem(Scheduler &scheduler, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_ticks(scheduler)
    , m_presenter(std::make_unique<OverlayPresenter>(*this))
{
    // Where the item stands is taken again only when it may have moved.
    setFlag(ItemSendsScenePositionChanges);
    // Made into a parent's scene: no scene change reaches this class then.
    if (scene())
        hostChanged();
}

OverlaidItem::~OverlaidItem() = default;

void OverlaidItem::hostChanged()
{
    OverlayHost *host = scene() ? OverlayHost::of(*scene()) : nullptr;
    m_presenter->setHost(host);
    m_ticks.follow(host ? &host->frameClock(m_ticks.scheduler()) : nullptr);
    m_ticks.redrawSoon();
}

void OverlaidItem::showFrame(Animation animation, MonotonicTime frame, std::optional<MonotonicTime> endsAt)
{
    if (animation == Animation::running) {
        if (const std::optional<MonotonicTime> shownUntil = m_presenter->present(overlayDrawing(), m_ticks.clock(), frame, endsAt)) {
            // The next tick comes when the animation the frames drawn ahead
            // end with stops, or before they run out. Frames that reach the
            // end are not refilled: the last of them ends less than a frame
            // before it, and a refill before that came at every frame of
            // the animation's last quarter of a second.
            if (endsAt && *shownUntil >= *endsAt)
                m_ticks.nextTickAt(*endsAt);
            else if (*shownUntil > frame)
                m_ticks.nextTickAt(shownUntil->addMSecs(-Scheduler::millisecondsFor(FrameClock::refillMargin)));
            return;
        }
    }
    // At rest, or the item moves: the scene draws it.
    m_presenter->release();
    update();
}

void OverlaidItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The scene drawn beneath the item, for the overlay's background.
    if (m_presenter->isCapturing())
        return;
    if (m_presenter->sceneRepainted())
        m_ticks.redrawSoon();
    paintItem(*painter);
}

QVariant OverlaidItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemScenePositionHasChanged) {
        m_presenter->placementMayHaveChanged();
        m_ticks.redrawSoon();
    }
    if (change == ItemSceneHasChanged)
        hostChanged();
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        if (!isShown())
            m_presenter->hide();
        shownChanged();
    }
    return QGraphicsObject::itemChange(change, value);
}
