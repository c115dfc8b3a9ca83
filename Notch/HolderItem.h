#pragma once

#include <QGraphicsObject>

// A holder of children that draws nothing itself: a group to move, fade or
// clip together.
class HolderItem final : public QGraphicsObject {
public:
    explicit HolderItem(QGraphicsItem *parent)
        : QGraphicsObject(parent)
    {
        setFlag(ItemHasNoContents);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};
