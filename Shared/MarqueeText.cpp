#include "Shared/MarqueeText.h"

#include "Shared/MarqueeOverlayDrawing.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

MarqueeText::MarqueeText(Scheduler &scheduler, Qt::Alignment alignment, QGraphicsItem *parent)
    : OverlaidItem(scheduler, parent)
    , m_scheduler(scheduler)
    , m_alignment(alignment)
    , m_pauseEnd(scheduler)
    , m_overlayDrawing(std::make_unique<MarqueeOverlayDrawing>(*this))
{
    setFlag(ItemClipsToShape);
}

MarqueeText::~MarqueeText() = default;

MarqueeText::StyledText MarqueeText::songLine(const QString &title, const QString &artist)
{
    StyledText line{Run{title, Typography::systemFont(12.5, QFont::DemiBold), QColor::fromRgbF(1, 1, 1, 0.72f)}};
    if (artist.isEmpty())
        return line;
    line.append(Run{QStringLiteral("  ·  "), Typography::systemFont(12.5, QFont::DemiBold), QColor::fromRgbF(1, 1, 1, 0.35f)});
    line.append(Run{artist, Typography::systemFont(12.5, QFont::Medium), QColor::fromRgbF(1, 1, 1, 0.5f)});
    return line;
}

void MarqueeText::setContent(const StyledText &content, const QString &identity)
{
    if (identity != m_identity) {
        m_identity = identity;
        m_scrollStart.reset();
        frameTicks().stop();
        m_pauseEnd.cancel();
    }
    if (content != m_content) {
        m_content = content;
        measure();
        // Frames drawn ahead show the old text.
        frameTicks().redrawSoon();
    }
    updateScrolling();
    update();
}

void MarqueeText::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    frameTicks().redrawSoon();
    updateScrolling();
}

bool MarqueeText::overflows(double textWidth, double fieldWidth)
{
    return textWidth > fieldWidth + overflowTolerance;
}

double MarqueeText::period(double textWidth)
{
    return (textWidth + gap) / speed;
}

double MarqueeText::scrollOffset(double textWidth, double elapsed)
{
    // Each cycle: the pause at rest, then one glide of a text and a gap.
    const double glide = period(textWidth);
    const double cycle = pauseDuration + glide;
    if (!(elapsed > 0) || !std::isfinite(elapsed) || !std::isfinite(cycle))
        return 0;
    const double phase = std::fmod(elapsed, cycle);
    if (phase <= pauseDuration)
        return 0;
    return -(phase - pauseDuration) * speed;
}

double MarqueeText::offset() const
{
    return offset(m_scheduler.monotonicNow());
}

double MarqueeText::offset(MonotonicTime moment) const
{
    if (!m_scrollStart || !overflows())
        return 0;
    return scrollOffset(m_textWidth, elapsed(moment));
}

QRectF MarqueeText::textRect() const
{
    return textRect(m_scheduler.monotonicNow());
}

QRectF MarqueeText::textRect(MonotonicTime moment) const
{
    double x = 0;
    if (!overflows()) {
        if (m_alignment & Qt::AlignHCenter)
            x = (m_size.width() - m_textWidth) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = m_size.width() - m_textWidth;
    }
    const double height = m_label.isNull() ? 0 : m_label.height() / m_label.devicePixelRatio();
    return QRectF(x + offset(moment), (m_size.height() - height) / 2, m_textWidth, height);
}

void MarqueeText::measure()
{
    double width = 0;
    for (const Run &run : m_content)
        width += Typography::width(run.text, run.font);
    m_textWidth = width;
    m_label = {};
}

double MarqueeText::lineAscent() const
{
    double ascent = 0;
    for (const Run &run : m_content)
        ascent = std::max(ascent, QFontMetricsF(run.font).ascent());
    return ascent;
}

void MarqueeText::renderLabel(qreal devicePixelRatio)
{
    double descent = 0;
    for (const Run &run : m_content)
        descent = std::max(descent, QFontMetricsF(run.font).descent());
    const double ascent = lineAscent();
    const QSize pixels(int(std::ceil((m_textWidth + 2) * devicePixelRatio)), int(std::ceil((ascent + descent) * devicePixelRatio)));
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    double x = 0;
    for (const Run &run : m_content) {
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, ascent), run.text);
        x += Typography::width(run.text, run.font);
    }
    painter.end();
    m_label = QPixmap::fromImage(image);
}

void MarqueeText::updateScrolling()
{
    const bool shown = isShown();
    if (!m_scrollStart && overflows() && shown)
        m_scrollStart = m_scheduler.monotonicNow();
    if (!m_scrollStart || !overflows() || !shown) {
        frameTicks().stop();
        m_pauseEnd.cancel();
        return;
    }
    const double cycle = pauseDuration + period(m_textWidth);
    const double phase = std::fmod(std::max(0.0, elapsed(m_scheduler.monotonicNow())), cycle);
    if (phase < pauseDuration) {
        // At rest: no frames until the glide begins.
        frameTicks().stop();
        if (!m_pauseEnd.isPending())
            m_pauseEnd.start(pauseDuration - phase, [this] { updateScrolling(); });
        update();
        return;
    }
    frameTicks().start([this](MonotonicTime moment) { frame(moment); });
}

void MarqueeText::frame(MonotonicTime moment)
{
    const double cycle = pauseDuration + period(m_textWidth);
    const double phase = std::fmod(elapsed(moment), cycle);
    // The field rests through the pause; the glide changes until it ends.
    if (phase < pauseDuration) {
        showFrame(Animation::resting, moment);
        updateScrolling();
        return;
    }
    showFrame(Animation::running, moment, moment.addMSecs(Scheduler::millisecondsFor(cycle - phase)));
}

OverlayDrawing &MarqueeText::overlayDrawing()
{
    return *m_overlayDrawing;
}

double MarqueeText::elapsed(MonotonicTime moment) const
{
    return m_scrollStart ? m_scrollStart->secondsTo(moment) : 0.0;
}

QRectF MarqueeText::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

void MarqueeText::paintItem(QPainter &painter)
{
    if (m_size.isEmpty() || m_content.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (m_label.isNull() || !qFuzzyCompare(m_label.devicePixelRatio(), ratio))
        renderLabel(ratio);
    const QRectF text = textRect();
    if (!overflows()) {
        painter.drawPixmap(text.topLeft(), m_label);
        return;
    }
    drawGlide(painter, ratio, m_scheduler.monotonicNow());
}

MarqueeText::Glide MarqueeText::glide(qreal ratio, MonotonicTime moment)
{
    if (m_label.isNull() || !qFuzzyCompare(m_label.devicePixelRatio(), ratio))
        renderLabel(ratio);
    prepareLayer(ratio);
    // Whole device pixels, as the painter places an unscaled picture.
    const QPointF first = textRect(moment).topLeft() * ratio;
    const QPointF second = first + QPointF((m_textWidth + gap) * ratio, 0);
    return Glide{m_label, m_fade, {first.toPoint(), second.toPoint()}};
}

void MarqueeText::drawGlide(QPainter &painter, qreal ratio, MonotonicTime moment)
{
    const Glide pieces = glide(ratio, moment);
    // Both copies into the field's layer, faded at the edges, then drawn.
    m_layer.fill(Qt::transparent);
    QPainter layerPainter(&m_layer);
    for (const QPoint &position : pieces.positions)
        layerPainter.drawPixmap(QPointF(position) / ratio, m_label);
    layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layerPainter.drawImage(QPointF(), m_fade);
    layerPainter.end();
    painter.drawImage(QPointF(), m_layer);
}

void MarqueeText::prepareLayer(qreal devicePixelRatio)
{
    const QSize pixels = (m_size * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    if (m_layer.size() == pixels && qFuzzyCompare(m_layer.devicePixelRatio(), devicePixelRatio))
        return;
    m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(devicePixelRatio);
    m_fade = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_fade.setDevicePixelRatio(devicePixelRatio);
    m_fade.fill(Qt::transparent);
    QLinearGradient fade(0, 0, m_size.width(), 0);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(leadingFadeEnd, Qt::black);
    fade.setColorAt(trailingFadeStart, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    QPainter painter(&m_fade);
    painter.fillRect(QRectF(QPointF(), m_size), fade);
}
