#pragma once

#include "NowPlaying/LyricsModel.h"
#include "Support/FrameAnimation.h"
#include "Support/Scheduler.h"
#include "Support/Spring.h"

#include <QGraphicsObject>
#include <QHash>
#include <QImage>
#include <QList>

// The column of lyric lines: the current line bright and full size, the
// others dim and slightly smaller (all alike for untimed lyrics), gliding on
// a spring so the current line sits in the middle, faded out over the top
// and bottom 18 %.
class LyricsLayerView : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double fontSize = 32;
    static constexpr double lineSpacing = 20;
    static constexpr double fadeFraction = 0.18;
    static constexpr double styleDuration = 0.35;
    // The scroll's spring.
    static constexpr double stiffness = 170;
    static constexpr double damping = 22;
    static constexpr double mass = 1;

    struct Style {
        double opacity = 1;
        double scale = 1;
        bool operator==(const Style &) const = default;
    };
    static Style style(bool synced, bool isCurrent);
    static const Spring &spring();

    LyricsLayerView(Scheduler &scheduler, const QSizeF &size, QGraphicsItem *parent = nullptr);
    ~LyricsLayerView() override;

    // New lines or a new synced flag lay the column out again and jump to
    // the current line; a new current line alone restyles the lines over
    // 0.35 s and scrolls there on the spring. `current` is clamped to the
    // lines.
    void update(const QList<LyricLine> &lines, bool synced, int current);
    // A new width wraps the lines again and jumps to the current line.
    void setSize(const QSizeF &size);

    int current() const { return m_current; }
    // Each line's rectangle in the column, before the scroll.
    QList<QRectF> lineFrames() const { return m_lineFrames; }
    // The column's vertical offset on screen now.
    double scrollOffset() const;
    // The offset the scroll rests at: the current line's centre in the
    // middle of the view.
    double scrollTarget() const { return m_scrollTarget; }
    bool isScrolling() const { return m_scroll.isRunning(); }
    // The style each line shows now.
    Style shownStyle(int line) const;

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Lines drawn into pictures since the column was made: each line once
    // as it comes on screen and again when it comes to rest at another
    // scale, never for a frame of the scroll.
    quint64 linesRendered() const { return m_linesRendered; }

private:
    // A line's text drawn once at the scale it rests at, on clear pixels,
    // with a margin of lineMargin around the line's frame.
    struct RenderedLine {
        double scale = 0;
        QImage image;
    };
    static constexpr double lineMargin = 2;

    void rebuild();
    void restyle(bool animated);
    void scroll(bool animated);
    const QImage &renderedLine(int line, qreal ratio);
    void drawLine(QPainter &painter, int line, const QPointF &topLeft, qreal ratio);

    QSizeF m_size;
    QList<LyricLine> m_lines;
    QList<QRectF> m_lineFrames;
    bool m_synced = true;
    int m_current = 0;
    double m_laidOutWidth = 0;
    // Styles at the start of the restyle, and the targets.
    QList<Style> m_stylesFrom;
    QList<Style> m_styles;
    FrameAnimation m_restyle;
    double m_scrollFrom = 0;
    double m_scrollTarget = 0;
    FrameAnimation m_scroll;
    // By line; pictures of lines off screen are let go.
    QHash<int, RenderedLine> m_rendered;
    qreal m_renderedRatio = 0;
    // Where a line that crosses the fades is masked, kept between frames.
    QImage m_fadeLayer;
    quint64 m_linesRendered = 0;
};
