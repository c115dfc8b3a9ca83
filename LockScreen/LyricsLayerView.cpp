#include "LockScreen/LyricsLayerView.h"

#include "Shared/Typography.h"
#include "Support/Easing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QFont lineFont()
{
    return Typography::systemFont(LyricsLayerView::fontSize, QFont::Bold);
}

constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

LyricsLayerView::Style LyricsLayerView::style(bool synced, bool isCurrent)
{
    if (!synced)
        return {0.85, 1.0};
    return isCurrent ? Style{1.0, 1.0} : Style{0.32, 0.97};
}

const Spring &LyricsLayerView::spring()
{
    static const Spring scrollSpring = Spring::withStiffness(stiffness, damping, mass);
    return scrollSpring;
}

LyricsLayerView::LyricsLayerView(Scheduler &scheduler, const QSizeF &size, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_size(size)
    , m_restyle(scheduler, styleDuration, [this] { QGraphicsItem::update(); })
    , m_scroll(scheduler, spring().settlingDuration(), [this] { QGraphicsItem::update(); })
{
    rebuild();
}

LyricsLayerView::~LyricsLayerView() = default;

void LyricsLayerView::update(const QList<LyricLine> &lines, bool synced, int current)
{
    const bool changed = lines != m_lines || synced != m_synced;
    const int previous = m_current;
    m_lines = lines;
    m_synced = synced;
    m_current = lines.isEmpty() ? 0 : std::clamp(current, 0, int(lines.size()) - 1);
    if (changed) {
        rebuild();
        scroll(false);
    } else if (m_current != previous) {
        restyle(true);
        scroll(true);
    }
}

void LyricsLayerView::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    if (m_size.width() != m_laidOutWidth)
        rebuild();
    scroll(false);
}

void LyricsLayerView::rebuild()
{
    m_laidOutWidth = m_size.width();
    if (m_laidOutWidth <= 0)
        return;
    m_lineFrames.clear();
    m_rendered.clear();
    const QFontMetricsF metrics(lineFont());
    double y = 0;
    for (const LyricLine &line : m_lines) {
        const double height = std::ceil(metrics.boundingRect(QRectF(0, 0, m_laidOutWidth, 1e6), textFlags, line.text).height());
        m_lineFrames.append(QRectF(0, y, m_laidOutWidth, height));
        y += height + lineSpacing;
    }
    restyle(false);
}

void LyricsLayerView::restyle(bool animated)
{
    QList<Style> shown;
    for (int line = 0; line < m_lines.size(); ++line)
        shown.append(line < m_styles.size() ? shownStyle(line) : style(m_synced, line == m_current));
    m_stylesFrom = shown;
    m_styles.clear();
    for (int line = 0; line < m_lines.size(); ++line)
        m_styles.append(style(m_synced, line == m_current));
    if (animated) {
        m_restyle.start();
    } else {
        m_restyle.stop();
        m_stylesFrom = m_styles;
    }
    QGraphicsItem::update();
}

LyricsLayerView::Style LyricsLayerView::shownStyle(int line) const
{
    if (line < 0 || line >= m_styles.size())
        return {};
    const double progress = Easing::easeInOut(m_restyle.linearProgress());
    const Style to = m_styles[line];
    if (progress >= 1)
        return to;
    const Style from = m_stylesFrom.value(line, m_styles[line]);
    return {from.opacity + (to.opacity - from.opacity) * progress, from.scale + (to.scale - from.scale) * progress};
}

double LyricsLayerView::scrollOffset() const
{
    if (!m_scroll.isRunning())
        return m_scrollTarget;
    const double elapsed = m_scroll.linearProgress() * spring().settlingDuration();
    return m_scrollFrom + (m_scrollTarget - m_scrollFrom) * spring().factor(elapsed);
}

void LyricsLayerView::scroll(bool animated)
{
    if (m_current >= m_lineFrames.size())
        return;
    const double from = scrollOffset();
    m_scrollTarget = m_size.height() / 2 - m_lineFrames[m_current].center().y();
    if (animated) {
        // From where the column is on screen now, also in the middle of a
        // scroll.
        m_scrollFrom = from;
        m_scroll.start();
    } else {
        m_scroll.stop();
    }
    QGraphicsItem::update();
}

const QImage &LyricsLayerView::renderedLine(int line, qreal ratio)
{
    // Each line rests at the scale of its style; the restyle scales the
    // picture of the one it heads for.
    const double scale = m_styles.value(line).scale;
    RenderedLine &rendered = m_rendered[line];
    if (!rendered.image.isNull() && rendered.scale == scale)
        return rendered.image;
    const QRectF frame = m_lineFrames[line];
    const QSizeF size = frame.size() + QSizeF(2 * lineMargin, 2 * lineMargin);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(lineFont());
    painter.setPen(Qt::white);
    const QRectF local(QPointF(lineMargin, lineMargin), frame.size());
    painter.translate(local.center());
    painter.scale(scale, scale);
    painter.translate(-local.center());
    painter.drawText(local, textFlags, m_lines[line].text);
    painter.end();
    rendered = RenderedLine{scale, std::move(image)};
    ++m_linesRendered;
    return rendered.image;
}

void LyricsLayerView::drawLine(QPainter &painter, int line, const QPointF &topLeft, qreal ratio)
{
    const QImage &image = renderedLine(line, ratio);
    const RenderedLine &rendered = m_rendered[line];
    const double scale = shownStyle(line).scale / rendered.scale;
    if (scale == 1) {
        painter.drawImage(topLeft, image);
        return;
    }
    // In the middle of a restyle: the picture scaled about its centre.
    const QPointF centre = topLeft + QPointF(image.width(), image.height()) / (2 * ratio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawImage(topLeft, image);
    painter.restore();
}

void LyricsLayerView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (ratio != m_renderedRatio) {
        m_rendered.clear();
        m_renderedRatio = ratio;
    }
    // The pictures land on whole device pixels: a picture between pixels
    // would be smeared over two.
    const QTransform toDevice = painter->deviceTransform();
    const bool snaps = toDevice.type() <= QTransform::TxScale;
    const auto snapped = [&](const QPointF &point) {
        if (!snaps)
            return point;
        const QPointF device = toDevice.map(point);
        return toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
    };
    const double fadeTop = fadeFraction * m_size.height();
    const double fadeBottom = (1 - fadeFraction) * m_size.height();
    const double offset = scrollOffset();
    QSet<int> shown;
    for (int line = 0; line < m_lineFrames.size(); ++line) {
        const QRectF frame = m_lineFrames[line].translated(0, offset);
        if (frame.bottom() < 0 || frame.top() > m_size.height())
            continue;
        shown.insert(line);
        const QPointF topLeft = snapped(frame.topLeft() - QPointF(lineMargin, lineMargin));
        const double opacity = painter->opacity();
        painter->setOpacity(opacity * shownStyle(line).opacity);
        if (frame.top() - lineMargin >= fadeTop && frame.bottom() + lineMargin <= fadeBottom) {
            drawLine(*painter, line, topLeft, ratio);
        } else {
            // Across a fade: the line is masked by the fade's gradient on a
            // layer of its own, which is then drawn.
            const QSize pixels = renderedLine(line, ratio).size();
            if (m_fadeLayer.width() < pixels.width() || m_fadeLayer.height() < pixels.height() || m_fadeLayer.devicePixelRatio() != ratio) {
                m_fadeLayer = QImage(pixels.expandedTo(m_fadeLayer.size()), QImage::Format_ARGB32_Premultiplied);
                m_fadeLayer.setDevicePixelRatio(ratio);
            }
            const QRectF area(QPointF(), QSizeF(pixels) / ratio);
            QPainter layer(&m_fadeLayer);
            layer.setCompositionMode(QPainter::CompositionMode_Source);
            layer.fillRect(area, Qt::transparent);
            layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
            drawLine(layer, line, QPointF(), ratio);
            QLinearGradient fade(0, -topLeft.y(), 0, m_size.height() - topLeft.y());
            fade.setColorAt(0, Qt::transparent);
            fade.setColorAt(fadeFraction, Qt::black);
            fade.setColorAt(1 - fadeFraction, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            layer.fillRect(area, fade);
            layer.end();
            painter->drawImage(topLeft, m_fadeLayer, QRectF(QPointF(), QSizeF(pixels)));
        }
        painter->setOpacity(opacity);
    }
    // Lines that left the screen give their pictures up.
    for (auto it = m_rendered.begin(); it != m_rendered.end();) {
        if (shown.contains(it.key()))
            ++it;
        else
            it = m_rendered.erase(it);
    }
}
