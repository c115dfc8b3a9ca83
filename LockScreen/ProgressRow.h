#pragma once

#include "Support/Delay.h"

#include <QGraphicsObject>
#include <QProperty>
#include <QPropertyNotifier>

#include <optional>

class NowPlayingModel;
class Scheduler;
class ScrubBar;

// The lock-screen player's progress: the scrub bar over the elapsed time
// and the time left. While the song plays and no drag is in progress the
// row reads the position again as either time changes, just past each whole
// second of the position (of the time left too, where the length has a
// fraction of a second), and not in between: the bar moves a second of the
// song a step, as the panel's time row does. A drag moves the bar and both
// times with the pointer and seeks once, on release.
class ProgressRow : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double spacing = 6;
    static constexpr double timeOpacity = 0.55;

    struct Content {
        // The bar's fraction, 0 to 1.
        double fraction = 0;
        QString elapsedText;
        QString remainingText;

        bool operator==(const Content &) const = default;
    };
    // What the row shows for a song of `duration` at `elapsed`, or at the
    // drag's position while dragging, by the rules of PlaybackPosition.
    static Content content(double duration, double elapsed, std::optional<double> dragFraction);

    // The row's height: the bar, the spacing and the time line.
    static double height();

    ProgressRow(NowPlayingModel &nowPlaying, Scheduler &scheduler, QGraphicsItem *parent = nullptr);
    ~ProgressRow() override;

    void setWidth(double width);
    // What the row shows now.
    Content content() const { return m_shown; }
    std::optional<double> dragFraction() const { return m_dragFraction; }
    // A reading is due at the next change of the times.
    bool isTicking() const { return m_nextChange.isPending(); }
    ScrubBar *bar() const { return m_bar; }
    // The two time texts' lines, in the row's coordinates.
    QRectF timesRect() const;
    // The room the elapsed time (left) or the time left (right) needs for
    // either of two texts, in the row's coordinates: what a change from one
    // to the other repaints.
    QRectF timeArea(Qt::Alignment side, const QString &text, const QString &otherText) const;

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    struct Inputs {
        bool isPlaying;
        double duration;
        // The position when the inputs were read: changes with every report
        // or seek.
        double elapsed;

        bool operator==(const Inputs &) const = default;
    };
    void setDragFraction(std::optional<double> fraction);
    // Reads the position again and shows it.
    void refresh();
    // Arms the reading at the next change of the times, from the position
    // now: only while the song plays, no drag is in progress and the row is
    // on screen.
    void updateTicking();

    NowPlayingModel &m_nowPlaying;
    Scheduler &m_scheduler;
    double m_width = 0;
    std::optional<double> m_dragFraction;
    Content m_shown;
    ScrubBar *m_bar;
    // The two times, each on the time line at its side.
    QGraphicsItem *m_elapsed;
    QGraphicsItem *m_remaining;
    QProperty<Inputs> m_inputs;
    QPropertyNotifier m_inputsNotifier;
    Delay m_nextChange;
};
