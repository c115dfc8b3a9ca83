#include "LockScreen/ProgressRow.h"

#include "LockScreen/ScrubBar.h"
#include "NowPlaying/NowPlayingModel.h"
#include "NowPlaying/PlaybackPosition.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Made once: the scene asks for the row's bounds at every repaint near it.
const QFont &timeFont()
{
    static const QFont font = Typography::withMonospacedDigits(Typography::systemFont(11, QFont::Medium));
    return font;
}

double timeLineHeight()
{
    static const double height = std::ceil(QFontMetricsF(timeFont()).height());
    return height;
}

// Where one of two texts is drawn at `side` of a line `width` wide: the
// wider text and a pixel of antialiasing on either side.
QRectF textArea(Qt::Alignment side, double width, const QString &text, const QString &otherText)
{
    const QFont &font = timeFont();
    const double textWidth = std::min(std::ceil(std::max(Typography::width(text, font), Typography::width(otherText, font))) + 2, width);
    return QRectF(side & Qt::AlignRight ? width - textWidth : 0, 0, textWidth, timeLineHeight());
}

// One of the row's two times on the time line. Each is an item of its own:
// a scene joins the repaints of one item into one rectangle, which for the
// two times would be the whole line.
class TimeLabel final : public QGraphicsItem {
public:
    TimeLabel(Qt::Alignment side, QGraphicsItem *parent)
        : QGraphicsItem(parent)
        , m_side(side)
    {
    }

    void setWidth(double width)
    {
        if (width == m_width)
            return;
        prepareGeometryChange();
        m_width = width;
    }
    // A new text repaints the room of the old and the new one.
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        update(textArea(m_side, m_width, text, m_text));
        m_text = text;
    }

    QRectF boundingRect() const override { return QRectF(0, 0, m_width, timeLineHeight()); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        Typography::drawLine(*painter, boundingRect(), m_text, timeFont(), QColor::fromRgbF(1, 1, 1, float(ProgressRow::timeOpacity)), m_side);
    }

private:
    const Qt::Alignment m_side;
    double m_width = 0;
    QString m_text;
};

} // namespace

ProgressRow::Content ProgressRow::content(double duration, double elapsed, std::optional<double> dragFraction)
{
    const PlaybackPosition::Shown shown = PlaybackPosition::shown(duration, elapsed, dragFraction);
    Content content;
    content.fraction = shown.fraction;
    content.elapsedText = shown.elapsedText;
    content.remainingText = shown.remainingText;
    return content;
}

double ProgressRow::height()
{
    return ScrubBar::height + spacing + timeLineHeight();
}

ProgressRow::ProgressRow(NowPlayingModel &nowPlaying, Scheduler &scheduler, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_nowPlaying(nowPlaying)
    , m_scheduler(scheduler)
    , m_bar(new ScrubBar(scheduler, this))
    , m_elapsed(new TimeLabel(Qt::AlignLeft, this))
    , m_remaining(new TimeLabel(Qt::AlignRight, this))
    , m_nextChange(scheduler)
{
    setFlag(ItemHasNoContents);
    m_elapsed->setPos(0, ScrubBar::height + spacing);
    m_remaining->setPos(m_elapsed->pos());
    m_bar->setOnChanged([this](double position) { setDragFraction(position); });
    m_bar->setOnEnded([this](double position) {
        const double target = PlaybackPosition::seekTarget(position, m_nowPlaying.duration());
        setDragFraction(std::nullopt);
        m_nowPlaying.seek(target);
    });
    m_inputs.setBinding([this] {
        return Inputs{m_nowPlaying.bindableIsPlaying().value(), m_nowPlaying.bindableDuration().value(),
                      m_nowPlaying.elapsed(m_scheduler.monotonicNow())};
    });
    m_inputsNotifier = m_inputs.addNotifier([this] {
        updateTicking();
        refresh();
    });
    refresh();
}

ProgressRow::~ProgressRow() = default;

void ProgressRow::setWidth(double width)
{
    if (width == m_width)
        return;
    prepareGeometryChange();
    m_width = width;
    m_bar->setWidth(width);
    static_cast<TimeLabel *>(m_elapsed)->setWidth(width);
    static_cast<TimeLabel *>(m_remaining)->setWidth(width);
}

void ProgressRow::refresh()
{
    m_shown = content(m_nowPlaying.duration(), m_nowPlaying.elapsed(m_scheduler.monotonicNow()), m_dragFraction);
    m_bar->setFraction(m_shown.fraction);
    m_bar->setDragging(m_dragFraction.has_value());
    static_cast<TimeLabel *>(m_elapsed)->setText(m_shown.elapsedText);
    static_cast<TimeLabel *>(m_remaining)->setText(m_shown.remainingText);
}

QRectF ProgressRow::timesRect() const
{
    return QRectF(0, ScrubBar::height + spacing, m_width, timeLineHeight());
}

QRectF ProgressRow::timeArea(Qt::Alignment side, const QString &text, const QString &otherText) const
{
    return textArea(side, m_width, text, otherText).translated(timesRect().topLeft());
}

QVariant ProgressRow::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        // A row taken off the card forgets a drag it was in.
        if (!scene() || !isVisible())
            m_dragFraction.reset();
        updateTicking();
        refresh();
    }
    return QGraphicsObject::itemChange(change, value);
}

void ProgressRow::updateTicking()
{
    const Inputs inputs = m_inputs.value();
    const bool shown = scene() && isVisible();
    std::optional<double> until;
    if (shown && inputs.isPlaying && !m_dragFraction)
        until = PlaybackPosition::untilTimesChange(inputs.duration, m_nowPlaying.elapsed(m_scheduler.monotonicNow()), m_nowPlaying.rate());
    if (!until) {
        m_nextChange.cancel();
        return;
    }
    // A millisecond past the change, so that the position read then has
    // crossed it.
    m_nextChange.start(*until + 0.001, [this] {
        refresh();
        updateTicking();
    });
}

void ProgressRow::setDragFraction(std::optional<double> fraction)
{
    const bool startsOrEnds = fraction.has_value() != m_dragFraction.has_value();
    m_dragFraction = fraction;
    if (startsOrEnds)
        updateTicking();
    refresh();
}

QRectF ProgressRow::boundingRect() const
{
    return QRectF(0, 0, m_width, height());
}

