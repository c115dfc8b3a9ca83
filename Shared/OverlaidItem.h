#pragma once

#include "Shared/FrameTicks.h"

#include <QGraphicsObject>

#include <memory>
#include <optional>

class OverlayPresenter;
class OverlayDrawing;
class Scheduler;

// An animated item whose frames go through its panel's overlay while it
// stands still there (OverlayPresenter), and through the scene otherwise. Its
// frames tick from the frame clock of the panel that shows it (FrameTicks).
// The contract with the overlay is kept here: each frame is offered to the
// overlay and, where it cannot show it, handed back to the scene; where the
// overlay keeps frames ahead, a tick draws those up to about a second ahead
// and the next comes before they run out, or at once when the item or what
// lies beneath it changes; the overlay hides when the item is no longer
// shown; the item draws nothing while the overlay takes what lies beneath
// it, and every other paint of the scene is reported. A subclass draws: in
// the scene (paintItem) and through the overlay (overlayDrawing), each
// frame as a pure function of its time.
class OverlaidItem : public QGraphicsObject {
    Q_OBJECT
public:
    ~OverlaidItem() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) final;
    // The panel that shows the item's scene may have changed: asked again.
    void hostChanged();

protected:
    // A frame of a running animation, or one at rest (the last of a sink,
    // the pause of a glide), which the scene draws.
    enum class Animation { running, resting };

    OverlaidItem(Scheduler &scheduler, QGraphicsItem *parent);

    // Shows the frame of `frame`: through the overlay while the animation
    // runs and the item stands still, by the scene otherwise. Frames ahead
    // are drawn up to `endsAt` (none: until the item changes), when the
    // animation stops changing.
    void showFrame(Animation animation, MonotonicTime frame, std::optional<MonotonicTime> endsAt = std::nullopt);
    // In a scene and visible there.
    bool isShown() const { return scene() && isVisible(); }
    // The item's frame ticks; a subclass starts and stops them, and says
    // when what it draws changed (redrawSoon()).
    FrameTicks &frameTicks() { return m_ticks; }
    const FrameTicks &frameTicks() const { return m_ticks; }

    // The item's paint in the scene.
    virtual void paintItem(QPainter &painter) = 0;
    // The item was shown or hidden: its visibility or its scene changed.
    virtual void shownChanged() = 0;
    // What the item draws through an overlay.
    virtual OverlayDrawing &overlayDrawing() = 0;

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    FrameTicks m_ticks;
    const std::unique_ptr<OverlayPresenter> m_presenter;
};
