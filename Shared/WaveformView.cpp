#include "Shared/WaveformView.h"

#include "Shared/AppColors.h"
#include "Shared/WaveformOverlayDrawing.h"
#include "Support/Easing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

WaveformView::WaveformView(Scheduler &scheduler, QGraphicsItem *parent)
    : OverlaidItem(scheduler, parent)
    , m_scheduler(scheduler)
    , m_overlayDrawing(std::make_unique<WaveformOverlayDrawing>(*this))
{
    m_stopFrom.fill(lowScale);
}

WaveformView::~WaveformView() = default;

QList<QColor> WaveformView::colors(WaveformStyle style, const QColor &tint)
{
    switch (style) {
    case WaveformStyle::monochrome:
        return {QColor::fromRgbF(1, 1, 1, 0.9f)};
    case WaveformStyle::colored:
        return {tint};
    case WaveformStyle::gradient:
        return {tint, AppColors::orange(), AppColors::pink()};
    }
    return {tint};
}

void WaveformView::update(bool isPlaying, const QList<QColor> &colors)
{
    if (colors != m_colors) {
        m_colors = colors;
        update();
    }
    if (isPlaying != m_isPlaying) {
        const Scales present = presentScales();
        m_isPlaying = isPlaying;
        applyAnimations(present);
    }
}

void WaveformView::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    const Scales present = presentScales();
    m_size = size;
    applyAnimations(present);
}

double WaveformView::dotScale(double height)
{
    return height > 0 ? barWidth / height : 1.0;
}

double WaveformView::barCentre(int bar, double width)
{
    return ((width - barCount * barWidth) * 0.25 + barWidth) * bar + barWidth / 2;
}

double WaveformView::playingScale(int bar, double elapsed)
{
    // Low to peak and back (ease-in-out both ways), forever; a bar waiting
    // for its start holds the low scale.
    const double local = elapsed - stagger * bar;
    if (!(local > 0) || !std::isfinite(local))
        return lowScale;
    const double duration = durations[bar];
    const double phase = std::fmod(local, 2 * duration);
    const double rise = phase < duration ? phase / duration : 2 - phase / duration;
    return lowScale + (peaks[bar] - lowScale) * Easing::easeInOut(rise);
}

double WaveformView::stoppingScale(double from, double dot, double elapsed)
{
    return from + (dot - from) * Easing::easeOut(elapsed / stopDuration);
}

double WaveformView::barScale(int bar) const
{
    return barScale(bar, m_scheduler.monotonicNow());
}

double WaveformView::barScale(int bar, MonotonicTime moment) const
{
    if (!m_start)
        return m_isPlaying ? lowScale : m_stopFrom[bar];
    if (m_isPlaying)
        return playingScale(bar, elapsed(moment));
    return stoppingScale(m_stopFrom[bar], dotScale(m_size.height()), elapsed(moment));
}

QRectF WaveformView::barRect(int bar) const
{
    return barRect(bar, barScale(bar));
}

QRectF WaveformView::barRect(int bar, double scale) const
{
    const double height = m_size.height() * scale;
    // Bars scale about their vertical centre.
    return QRectF(barCentre(bar, m_size.width()) - barWidth / 2, (m_size.height() - height) / 2, barWidth, height);
}

WaveformView::Scales WaveformView::presentScales() const
{
    Scales scales;
    for (int bar = 0; bar < barCount; ++bar)
        scales[bar] = m_start ? barScale(bar) : lowScale;
    return scales;
}

void WaveformView::applyAnimations(const Scales &present)
{
    if (!(m_size.height() > 0))
        return;
    // Each bar sinks from where it stands now.
    if (!m_isPlaying)
        m_stopFrom = present;
    m_start = m_scheduler.monotonicNow();
    updateFrames();
    // Frames drawn ahead for the old state go.
    frameTicks().redrawSoon();
    update();
}

void WaveformView::updateFrames()
{
    const bool moving = m_start && (m_isPlaying || elapsed(m_scheduler.monotonicNow()) < stopDuration);
    if (moving && isShown()) {
        frameTicks().start([this](MonotonicTime moment) { frame(moment); });
    } else {
        frameTicks().stop();
    }
}

void WaveformView::frame(MonotonicTime moment)
{
    ++m_frameCount;
    updateFrames();
    // The last frame of a sink rests; a bounce changes until the state does.
    const std::optional<MonotonicTime> endsAt =
        m_isPlaying ? std::nullopt : std::optional(m_start->addMSecs(Scheduler::millisecondsFor(stopDuration)));
    showFrame(frameTicks().isActive() ? Animation::running : Animation::resting, moment, endsAt);
}

OverlayDrawing &WaveformView::overlayDrawing()
{
    return *m_overlayDrawing;
}

double WaveformView::elapsed(MonotonicTime moment) const
{
    return m_start ? m_start->secondsTo(moment) : 0.0;
}

QRectF WaveformView::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

QLinearGradient WaveformView::gradient() const
{
    // One colour is a plain fill.
    QLinearGradient gradient(0, 0, m_size.width(), 0);
    if (m_colors.size() == 1) {
        gradient.setColorAt(0, m_colors.first());
        gradient.setColorAt(1, m_colors.first());
    } else {
        for (qsizetype i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(double(i) / double(m_colors.size() - 1), m_colors[i]);
    }
    return gradient;
}

void WaveformView::drawBar(QPainter &painter, const QRectF &rect, const QLinearGradient &fill)
{
    QPainterPath path;
    path.addRoundedRect(rect, barCornerRadius, barCornerRadius);
    painter.fillPath(path, fill);
}

void WaveformView::paintItem(QPainter &painter)
{
    if (m_size.isEmpty() || m_colors.isEmpty())
        return;
    const QLinearGradient fill = gradient();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One bar at a time: Qt's raster engine hands an antialiased path of
    // many rounded rectangles to its thread pool, waking threads at every
    // frame. The bars stand more than a pixel apart, so no pixel is drawn
    // twice.
    for (int bar = 0; bar < barCount; ++bar)
        drawBar(painter, barRect(bar), fill);
    painter.restore();
}
