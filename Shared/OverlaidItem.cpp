#include "Shared/OverlaidItem.h"

#include "Shared/ItemOverlay.h"

OverlaidItem::OverlaidItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_overlay(std::make_unique<ItemOverlay>(*this))
{
}

OverlaidItem::~OverlaidItem() = default;

void OverlaidItem::showFrame(Animation animation)
{
    if (animation == Animation::running && m_overlay->present(overlayDrawing()))
        return;
    // At rest, or the item moves: the scene draws it.
    m_overlay->release();
    update();
}

void OverlaidItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The scene drawn beneath the item, for the overlay's background.
    if (m_overlay->isCapturing())
        return;
    m_overlay->sceneRepainted();
    paintItem(*painter);
}

QVariant OverlaidItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        if (!isShown())
            m_overlay->hide();
        shownChanged();
    }
    return QGraphicsObject::itemChange(change, value);
}
