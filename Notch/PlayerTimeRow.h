#pragma once

#include "NowPlaying/PlaybackPosition.h"
#include "Support/Delay.h"
#include "Support/FrameAnimation.h"

#include <QGraphicsObject>
#include <QProperty>
#include <QPropertyNotifier>

#include <optional>

class NowPlayingModel;
class Scheduler;

// The player's time row: the elapsed time, a scrub bar and the remaining
// time, or a live badge for a stream without a length. While the song
// plays the row is drawn again as either time changes, just past each whole
// second of the position (of the time left too, where the length has a
// fraction of a second), and not in between: the bar moves along, a second
// of the song a step, which is under a point of the bar for a song longer
// than the bar is wide in points. A drag on the bar moves both times with
// the pointer and seeks once, on release.
class PlayerTimeRow : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double height = 12;
    static constexpr double spacing = 8;
    static constexpr double elapsedWidth = 34;
    static constexpr double remainingWidth = 38;
    static constexpr double capsuleHeight = 4;
    static constexpr double draggingCapsuleHeight = 6;
    static constexpr double capsuleDuration = 0.15;
    static constexpr double liveDotSide = 6;
    static constexpr double liveSpacing = 6;

    // The bar and its times, or the live badge.
    struct Content : PlaybackPosition::Shown {
        // A stream without a length: the badge, no bar, no times.
        bool isLive = false;

        bool operator==(const Content &) const = default;
    };
    // What the row shows for a song of `duration` at `elapsed` (or at the
    // drag's fraction while dragging), by the rules of PlaybackPosition;
    // without media, an empty bar at "0:00" with "-0:00" left.
    static Content content(bool hasMedia, double duration, double elapsed, std::optional<double> dragFraction);

    struct Layout {
        QRectF elapsed;
        QRectF bar;
        QRectF remaining;
        QRectF liveDot;
        QRectF liveText;

        bool operator==(const Layout &) const = default;
    };
    static Layout layout(double width);

    PlayerTimeRow(NowPlayingModel &nowPlaying, Scheduler &scheduler, QGraphicsItem *parent = nullptr);
    ~PlayerTimeRow() override;

    void setWidth(double width);
    Layout layout() const { return layout(m_width); }
    // What the row shows now.
    Content content() const;
    std::optional<double> dragFraction() const { return m_dragFraction; }
    // A drawing is due at the next change of the times.
    bool isTicking() const { return m_nextChange.isPending(); }
    // The progress capsule's height as drawn now.
    double capsuleHeightNow() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    struct Inputs {
        bool hasMedia;
        bool isPlaying;
        double duration;
        // The position when the inputs were read: changes with every report,
        // seek or change of the rate.
        double elapsed;

        bool operator==(const Inputs &) const = default;
    };
    void setDragFraction(std::optional<double> fraction);
    // Arms the drawing at the next change of the times, from the position
    // now: only while a song of the shown source with a length plays, no
    // drag is in progress and the row is on screen.
    void updateTicking();

    NowPlayingModel &m_nowPlaying;
    Scheduler &m_scheduler;
    double m_width = 0;
    std::optional<double> m_dragFraction;
    QProperty<Inputs> m_inputs;
    QPropertyNotifier m_inputsNotifier;
    Delay m_nextChange;
    FrameAnimation m_capsuleAnimation;
};
