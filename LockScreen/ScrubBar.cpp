#include "LockScreen/ScrubBar.h"

#include "NowPlaying/PlaybackPosition.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ScrubBar::ScrubBar(Scheduler &scheduler, QGraphicsItem *parent)
    : DraggableBar(height, parent)
    , m_thickness(scheduler, springResponse, springDamping, [this] { update(); })
{
}

void ScrubBar::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    // While the song plays the fill grows by a pixel or so a tick: only its
    // end is drawn again.
    const QRectF changed = fillChange(m_fraction, fraction);
    m_fraction = fraction;
    if (!changed.isEmpty())
        update(changed);
}

void ScrubBar::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    // A change in mid-spring starts from the height on screen.
    m_heightFrom = capsuleHeightNow();
    m_dragging = dragging;
    m_thickness.start();
    update();
}

double ScrubBar::capsuleHeightNow() const
{
    const double to = m_dragging ? draggingCapsuleHeight : capsuleHeight;
    return m_heightFrom + (to - m_heightFrom) * m_thickness.factor();
}

QRectF ScrubBar::trackRect() const
{
    const double capsule = capsuleHeightNow();
    return QRectF(0, (height - capsule) / 2, width(), capsule);
}

QRectF ScrubBar::fillRect() const
{
    const QRectF track = trackRect();
    return QRectF(track.topLeft(), QSizeF(track.width() * PlaybackPosition::clampedFraction(m_fraction), track.height()));
}

QRectF ScrubBar::fillChange(double from, double to) const
{
    const QRectF track = trackRect();
    const double fromWidth = track.width() * PlaybackPosition::clampedFraction(from);
    const double toWidth = track.width() * PlaybackPosition::clampedFraction(to);
    if (fromWidth == toWidth)
        return {};
    // Antialiasing reaches a pixel beyond the shapes.
    constexpr double blur = 1;
    const double thickness = track.height();
    double left = track.left() + std::min(fromWidth, toWidth) - thickness / 2;
    if (std::min(fromWidth, toWidth) < thickness)
        left = track.left();
    const double right = track.left() + std::max(fromWidth, toWidth);
    return QRectF(left - blur, track.top() - blur, right - left + 2 * blur, thickness + 2 * blur);
}

void ScrubBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const auto capsule = [painter](const QRectF &rect, double opacity) {
        painter->setBrush(QColor::fromRgbF(1, 1, 1, float(opacity)));
        const double radius = std::min(rect.width(), rect.height()) / 2;
        painter->drawRoundedRect(rect, radius, radius);
    };
    capsule(trackRect(), trackOpacity);
    const QRectF fill = fillRect();
    if (fill.width() > 0)
        capsule(fill, fillOpacity);
    painter->restore();
}

void ScrubBar::dragMoved(double x)
{
    if (m_onChanged)
        m_onChanged(PlaybackPosition::pointerFraction(x, width()));
}

void ScrubBar::dragEnded(double x)
{
    if (m_onEnded)
        m_onEnded(PlaybackPosition::pointerFraction(x, width()));
}
