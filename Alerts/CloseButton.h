#pragma once

#include <QGraphicsObject>

#include <functional>

// The small round close button of banners (the volume mixer uses it too): an
// "xmark" on a faint circle that brightens while the pointer is on it.
class CloseButton : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double side = 18;

    explicit CloseButton(std::function<void()> action, QGraphicsItem *parent = nullptr);

    bool isHovering() const { return m_hovering; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setHovering(bool hovering);

    std::function<void()> m_action;
    bool m_hovering = false;
};
