#include "Notch/PlayerTimeRow.h"

#include "NowPlaying/NowPlayingModel.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QFont timeFont() { return Typography::withMonospacedDigits(Typography::systemFont(11, QFont::Medium)); }
QFont liveFont() { return Typography::systemFont(10.5, QFont::Bold); }

void drawCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.setBrush(color);
    const double radius = std::min(rect.width(), rect.height()) / 2;
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

PlayerTimeRow::Content PlayerTimeRow::content(bool hasMedia, double duration, double elapsed, std::optional<double> dragFraction)
{
    Content content;
    if (!hasMedia) {
        // Nothing plays: no position and no length, whatever the model still
        // holds of an earlier song or of a source the settings leave out.
        content.elapsedText = PlaybackPosition::timeText(0);
        content.remainingText = QStringLiteral("-") + PlaybackPosition::timeText(0);
        return content;
    }
    if (duration <= 0) {
        content.isLive = true;
        return content;
    }
    static_cast<PlaybackPosition::Shown &>(content) = PlaybackPosition::shown(duration, elapsed, dragFraction);
    return content;
}

PlayerTimeRow::Layout PlayerTimeRow::layout(double width)
{
    Layout layout;
    layout.elapsed = QRectF(0, 0, elapsedWidth, height);
    const double barLeft = elapsedWidth + spacing;
    layout.bar = QRectF(barLeft, 0, std::max(0.0, width - barLeft - spacing - remainingWidth), height);
    layout.remaining = QRectF(width - remainingWidth, 0, remainingWidth, height);
    layout.liveDot = QRectF(0, (height - liveDotSide) / 2, liveDotSide, liveDotSide);
    const double textLeft = liveDotSide + liveSpacing;
    layout.liveText = QRectF(textLeft, 0, std::max(0.0, width - textLeft), height);
    return layout;
}

PlayerTimeRow::PlayerTimeRow(NowPlayingModel &nowPlaying, Scheduler &scheduler, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_nowPlaying(nowPlaying)
    , m_scheduler(scheduler)
    , m_nextChange(scheduler)
    , m_capsuleAnimation(scheduler, capsuleDuration, [this] { update(); })
{
    setAcceptedMouseButtons(Qt::LeftButton);
    m_inputs.setBinding([this] {
        // Every input hasMedia() may read, read on every evaluation.
        m_nowPlaying.bindableTitle().value();
        m_nowPlaying.bindableSourceFilter().value();
        m_nowPlaying.bindableBundleIdentifier().value();
        return Inputs{m_nowPlaying.hasMedia(), m_nowPlaying.bindableIsPlaying().value(), m_nowPlaying.bindableDuration().value(),
                      m_nowPlaying.elapsed(m_scheduler.monotonicNow())};
    });
    m_inputsNotifier = m_inputs.addNotifier([this] {
        updateTicking();
        update();
    });
    updateTicking();
}

PlayerTimeRow::~PlayerTimeRow() = default;

void PlayerTimeRow::setWidth(double width)
{
    if (width == m_width)
        return;
    prepareGeometryChange();
    m_width = width;
    update();
}

PlayerTimeRow::Content PlayerTimeRow::content() const
{
    const Inputs inputs = m_inputs.value();
    return content(inputs.hasMedia, inputs.duration, m_nowPlaying.elapsed(m_scheduler.monotonicNow()), m_dragFraction);
}

double PlayerTimeRow::capsuleHeightNow() const
{
    const double from = m_dragFraction ? capsuleHeight : draggingCapsuleHeight;
    const double to = m_dragFraction ? draggingCapsuleHeight : capsuleHeight;
    return from + (to - from) * m_capsuleAnimation.progress();
}

QVariant PlayerTimeRow::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged)
        updateTicking();
    return QGraphicsObject::itemChange(change, value);
}

void PlayerTimeRow::updateTicking()
{
    const Inputs inputs = m_inputs.value();
    const bool shown = scene() && isVisible();
    std::optional<double> until;
    if (shown && inputs.hasMedia && inputs.isPlaying && !m_dragFraction)
        until = PlaybackPosition::untilTimesChange(inputs.duration, m_nowPlaying.elapsed(m_scheduler.monotonicNow()), m_nowPlaying.rate());
    if (!until) {
        m_nextChange.cancel();
        return;
    }
    // The times change once a second (twice where the length has a fraction
    // of a second), so this wakes the open panel that often: nothing else
    // shows them. A millisecond past the change, so that the position read
    // then has crossed it.
    m_nextChange.start(*until + 0.001, [this] {
        update();
        updateTicking();
    });
}

void PlayerTimeRow::setDragFraction(std::optional<double> fraction)
{
    const bool startsOrEnds = fraction.has_value() != m_dragFraction.has_value();
    m_dragFraction = fraction;
    if (startsOrEnds) {
        m_capsuleAnimation.start();
        updateTicking();
    }
    update();
}

void PlayerTimeRow::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const Layout bar = layout();
    if (content().isLive || !bar.bar.contains(event->pos())) {
        event->ignore();
        return;
    }
    event->accept();
    // A press counts as the drag's first change: a plain click seeks there.
    setDragFraction(PlaybackPosition::pointerFraction(event->pos().x() - bar.bar.left(), bar.bar.width()));
}

void PlayerTimeRow::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragFraction)
        return;
    const Layout bar = layout();
    setDragFraction(PlaybackPosition::pointerFraction(event->pos().x() - bar.bar.left(), bar.bar.width()));
}

void PlayerTimeRow::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragFraction)
        return;
    const Layout bar = layout();
    const double target =
        PlaybackPosition::seekTarget(PlaybackPosition::pointerFraction(event->pos().x() - bar.bar.left(), bar.bar.width()), m_nowPlaying.duration());
    setDragFraction(std::nullopt);
    m_nowPlaying.seek(target);
}

QRectF PlayerTimeRow::boundingRect() const
{
    return QRectF(0, 0, m_width, height);
}

void PlayerTimeRow::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const Content shown = content();
    const Layout parts = layout();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (shown.isLive) {
        painter->setBrush(QColor::fromRgbF(1.0f, 0.30f, 0.27f));
        painter->drawEllipse(parts.liveDot);
        Typography::drawLine(*painter, parts.liveText, QStringLiteral("AO VIVO"), liveFont(), AppColors::white(0.6));
        painter->restore();
        return;
    }
    const QFont font = timeFont();
    Typography::drawLine(*painter, parts.elapsed, shown.elapsedText, font, AppColors::white(0.5));
    Typography::drawLine(*painter, parts.remaining, shown.remainingText, font, AppColors::white(0.5), Qt::AlignRight);
    const double capsule = capsuleHeightNow();
    const QRectF track(parts.bar.left(), parts.bar.center().y() - capsule / 2, parts.bar.width(), capsule);
    drawCapsule(*painter, track, AppColors::white(0.2));
    if (shown.fraction > 0)
        drawCapsule(*painter, QRectF(track.topLeft(), QSizeF(track.width() * shown.fraction, capsule)), AppColors::white(0.92));
    painter->restore();
}
