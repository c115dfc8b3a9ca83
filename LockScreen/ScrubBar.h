#pragma once

#include "Shared/DraggableBar.h"
#include "Support/SpringAnimation.h"

#include <functional>

// The draggable bar of the lock-screen player's progress and volume rows: a
// thin white capsule track with a fill from the leading edge, 12 points tall
// for the pointer, that thickens from 5 to 8 points on a spring while a drag
// is in progress. A press, every move and the release report where the
// pointer is along the bar, 0 to 1; the row decides what that changes.
class ScrubBar : public DraggableBar {
    Q_OBJECT
public:
    static constexpr double height = 12;
    static constexpr double capsuleHeight = 5;
    static constexpr double draggingCapsuleHeight = 8;
    static constexpr double trackOpacity = 0.2;
    static constexpr double fillOpacity = 0.9;
    static constexpr double springResponse = 0.25;
    static constexpr double springDamping = 0.8;

    ScrubBar(Scheduler &scheduler, QGraphicsItem *parent = nullptr);

    // The position drawn, any value (PlaybackPosition::clampedFraction of it
    // is filled).
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    // A drag is in progress: the capsule thickens.
    void setDragging(bool dragging);
    bool isDragging() const { return m_dragging; }
    // Called with the pointer's position on the press and on every move.
    void setOnChanged(std::function<void(double)> onChanged) { m_onChanged = std::move(onChanged); }
    // Called with the pointer's position on the release.
    void setOnEnded(std::function<void(double)> onEnded) { m_onEnded = std::move(onEnded); }

    // The capsule's height as drawn now.
    double capsuleHeightNow() const;
    // The track and the fill as drawn now, in the bar's coordinates.
    QRectF trackRect() const;
    QRectF fillRect() const;
    // Where the drawn bar differs between a fill of `from` and one of `to`
    // (at the present thickness): the fill's rounded end between the two,
    // the whole fill while it is shorter than the capsule is thick (its
    // start rounds with it); empty when they draw alike.
    QRectF fillChange(double from, double to) const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void dragMoved(double x) override;
    void dragEnded(double x) override;

    double m_fraction = 0;
    bool m_dragging = false;
    // The capsule's height when the last change of `dragging` began.
    double m_heightFrom = capsuleHeight;
    SpringAnimation m_thickness;
    std::function<void(double)> m_onChanged;
    std::function<void(double)> m_onEnded;
};
