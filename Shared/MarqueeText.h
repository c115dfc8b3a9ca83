#pragma once

#include "Shared/OverlaidItem.h"
#include "Support/Delay.h"
#include "Support/Scheduler.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <array>
#include <memory>
#include <optional>

class MarqueeOverlayDrawing;

// One line of styled text that stays still when it fits and otherwise, after
// a pause, glides left at a steady speed, followed by a second copy, fading
// out at both edges; the cycle starts over seamlessly. Shared by the song
// peek, the player and the lock screen. The offset is a pure function of the
// time since the scroll began; frames tick only while the text glides and is
// shown (nothing ticks during the pause). While it glides standing still on
// a panel whose window system offers an overlay, its frames go through that
// overlay (MarqueeOverlayDrawing) instead of the scene.
class MarqueeText : public OverlaidItem {
    Q_OBJECT
public:
    // One piece of the text with its own font and colour; the pieces flow
    // as one line.
    struct Run {
        QString text;
        QFont font;
        QColor color;

        bool operator==(const Run &) const = default;
    };
    using StyledText = QList<Run>;

    // Gap between the two copies, glide speed (points a second), pause
    // before each glide, and the width by which the text may exceed the
    // field before it scrolls.
    static constexpr double gap = 36;
    static constexpr double speed = 32;
    static constexpr double pauseDuration = 1.2;
    static constexpr double overflowTolerance = 1;
    // Where the edge fades of a scrolling line end and begin, as fractions
    // of the width.
    static constexpr double leadingFadeEnd = 0.06;
    static constexpr double trailingFadeStart = 0.92;

    // `alignment` places the text in its field when it fits.
    MarqueeText(Scheduler &scheduler, Qt::Alignment alignment, QGraphicsItem *parent = nullptr);
    ~MarqueeText() override;

    // A song's title and artist as one line: the title, and when there is
    // an artist a faint separator and the artist.
    static StyledText songLine(const QString &title, const QString &artist);

    // The text, and the identity it belongs to: a new identity starts from
    // rest (measured anew, not scrolling, with a new pause); new content
    // under the same identity keeps a scroll that has begun.
    void setContent(const StyledText &content, const QString &identity);
    // The field the text is shown in, from (0, 0).
    void setSize(const QSizeF &size);

    StyledText content() const { return m_content; }
    QSizeF size() const { return m_size; }
    // The width of the text on one line at its natural size.
    double textWidth() const { return m_textWidth; }
    bool overflows() const { return overflows(m_textWidth, m_size.width()); }
    // The scroll has begun (it never ends while the identity stays).
    bool isScrolling() const { return m_scrollStart.has_value(); }
    bool isTicking() const { return frameTicks().isActive(); }
    // The horizontal offset of the text now, or at `moment` (0 or
    // negative).
    double offset() const;
    double offset(MonotonicTime moment) const;
    // Where the first copy of the text is drawn now, or at `moment`, in the
    // field.
    QRectF textRect() const;
    QRectF textRect(MonotonicTime moment) const;

    static bool overflows(double textWidth, double fieldWidth);
    // One glide: the distance from one copy to the next, in seconds.
    static double period(double textWidth);
    // The offset `elapsed` seconds after the scroll began.
    static double scrollOffset(double textWidth, double elapsed);

    // What the glide is drawn from on a surface of a device pixel ratio:
    // the text drawn once, the edge fades (an alpha picture of the field's
    // size) and where the two copies of the text stand now in the field
    // (device pixels) at `moment`. Made again when the text, the field or
    // the ratio changes; the same pictures otherwise.
    struct Glide {
        const QPixmap &label;
        const QImage &fade;
        std::array<QPoint, 2> positions;
    };
    Glide glide(qreal devicePixelRatio, MonotonicTime moment);
    // Draws both copies of the gliding text where they stand at `moment`,
    // faded at the field's edges, on a surface of `devicePixelRatio`.
    void drawGlide(QPainter &painter, qreal devicePixelRatio, MonotonicTime moment);

    QRectF boundingRect() const override;

protected:
    void paintItem(QPainter &painter) override;
    void shownChanged() override { updateScrolling(); }
    OverlayDrawing &overlayDrawing() override;

private:
    void measure();
    // Starts the scroll once the text overflows on screen, and runs the
    // frame tick only while it glides.
    void updateScrolling();
    double elapsed(MonotonicTime moment) const;
    // The tick of a glide's frame.
    void frame(MonotonicTime moment);
    double lineAscent() const;
    void renderLabel(qreal devicePixelRatio);
    // Makes the layer and the fades for the field at `devicePixelRatio`
    // when they are not made for it.
    void prepareLayer(qreal devicePixelRatio);

    Scheduler &m_scheduler;
    StyledText m_content;
    QString m_identity;
    const Qt::Alignment m_alignment;
    QSizeF m_size;
    double m_textWidth = 0;
    std::optional<MonotonicTime> m_scrollStart;
    Delay m_pauseEnd;
    // The text drawn once at its natural size, copied at each frame.
    QPixmap m_label;
    // The field's layer, kept between frames, and the edge fades as an
    // alpha picture of the field's size, made again when the field's pixels
    // change: a frame then allocates nothing and fills no gradient.
    QImage m_layer;
    QImage m_fade;
    // The glide's frames while the field stands still on its panel.
    const std::unique_ptr<MarqueeOverlayDrawing> m_overlayDrawing;
};
