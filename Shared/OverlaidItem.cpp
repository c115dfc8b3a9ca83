#include "Shared/OverlaidItem.h"

#include "Shared/OverlayPresenter.h"

OverlaidItem::OverlaidItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_presenter(std::make_unique<OverlayPresenter>(*this))
{
}

OverlaidItem::~OverlaidItem() = default;

void OverlaidItem::showFrame(Animation animation)
{
    if (animation == Animation::running && m_presenter->present(overlayDrawing()))
        return;
    // At rest, or the item moves: the scene draws it.
    m_presenter->release();
    update();
}

void OverlaidItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The scene drawn beneath the item, for the overlay's background.
    if (m_presenter->isCapturing())
        return;
    m_presenter->sceneRepainted();
    paintItem(*painter);
}

QVariant OverlaidItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        if (!isShown())
            m_presenter->hide();
        shownChanged();
    }
    return QGraphicsObject::itemChange(change, value);
}
