#pragma once

#include <QGraphicsObject>

#include <memory>

class OverlayPresenter;
class OverlayDrawing;

// An animated item whose frames go through its panel's overlay while it
// stands still there (OverlayPresenter), and through the scene otherwise. The
// contract with the overlay is kept here: each frame is offered to the
// overlay and, where it cannot show it, handed back to the scene; the
// overlay hides when the item is no longer shown; the item draws nothing
// while the overlay takes what lies beneath it, and every other paint of
// the scene is reported. A subclass draws: in the scene (paintItem) and
// through the overlay (overlayDrawing).
class OverlaidItem : public QGraphicsObject {
    Q_OBJECT
public:
    ~OverlaidItem() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) final;

protected:
    // A frame of a running animation, or one at rest (the last of a sink,
    // the pause of a glide), which the scene draws.
    enum class Animation { running, resting };

    explicit OverlaidItem(QGraphicsItem *parent);

    // Shows the present frame: through the overlay while the animation runs
    // and the item stands still, by the scene otherwise.
    void showFrame(Animation animation);
    // In a scene and visible there.
    bool isShown() const { return scene() && isVisible(); }

    // The item's paint in the scene.
    virtual void paintItem(QPainter &painter) = 0;
    // The item was shown or hidden: its visibility or its scene changed.
    virtual void shownChanged() = 0;
    // What the item draws through an overlay.
    virtual OverlayDrawing &overlayDrawing() = 0;

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    const std::unique_ptr<OverlayPresenter> m_presenter;
};
