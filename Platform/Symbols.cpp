#include "Platform/Symbols.h"

#include "Support/Resources.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Symbol name → icon file name (without ".svg").
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("accessibility"), QStringLiteral("universal-access")},
        {QStringLiteral("airpods"), QStringLiteral("earbuds")},
        {QStringLiteral("airpodsmax"), QStringLiteral("headphones")},
        {QStringLiteral("airpodspro"), QStringLiteral("earbuds")},
        {QStringLiteral("app.fill"), QStringLiteral("app-indicator")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("arrow-down-circle-fill")},
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("arrows-angle-contract")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("arrows-angle-expand")},
        {QStringLiteral("backward.fill"), QStringLiteral("skip-backward-fill")},
        {QStringLiteral("battery.0percent"), QStringLiteral("battery")},
        {QStringLiteral("battery.25percent"), QStringLiteral("battery-quarter")},
        {QStringLiteral("battery.50percent"), QStringLiteral("battery-half")},
        {QStringLiteral("battery.75percent"), QStringLiteral("battery-three-quarters")},
        {QStringLiteral("battery.100percent"), QStringLiteral("battery-full")},
        {QStringLiteral("battery.100percent.bolt"), QStringLiteral("battery-charging")},
        {QStringLiteral("beats.headphones"), QStringLiteral("headphones")},
        {QStringLiteral("bell.badge.fill"), QStringLiteral("bell-fill")},
        {QStringLiteral("bell.fill"), QStringLiteral("bell-fill")},
        {QStringLiteral("bell.slash.fill"), QStringLiteral("bell-slash-fill")},
        {QStringLiteral("bolt.fill"), QStringLiteral("lightning-fill")},
        {QStringLiteral("calendar"), QStringLiteral("calendar3")},
        {QStringLiteral("checkmark"), QStringLiteral("check-lg")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check-circle-fill")},
        {QStringLiteral("circle.slash"), QStringLiteral("slash-circle")},
        {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("cloud-lightning-rain-fill")},
        {QStringLiteral("cloud.drizzle.fill"), QStringLiteral("cloud-drizzle-fill")},
        {QStringLiteral("cloud.fill"), QStringLiteral("cloud-fill")},
        {QStringLiteral("cloud.fog.fill"), QStringLiteral("cloud-fog2-fill")},
        {QStringLiteral("cloud.heavyrain.fill"), QStringLiteral("cloud-rain-heavy-fill")},
        {QStringLiteral("cloud.moon.fill"), QStringLiteral("cloud-moon-fill")},
        {QStringLiteral("cloud.rain.fill"), QStringLiteral("cloud-rain-fill")},
        {QStringLiteral("cloud.snow.fill"), QStringLiteral("cloud-snow-fill")},
        {QStringLiteral("cloud.sun.fill"), QStringLiteral("cloud-sun-fill")},
        {QStringLiteral("display"), QStringLiteral("display")},
        {QStringLiteral("display.2"), QStringLiteral("pc-display")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("files")},
        {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("broadcast")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamation-triangle-fill")},
        {QStringLiteral("forward.fill"), QStringLiteral("skip-forward-fill")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("gear-fill")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("hand-index-thumb-fill")},
        {QStringLiteral("headphones"), QStringLiteral("headphones")},
        {QStringLiteral("info"), QStringLiteral("info-lg")},
        {QStringLiteral("link"), QStringLiteral("link-45deg")},
        {QStringLiteral("location.fill"), QStringLiteral("geo-alt-fill")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock-fill")},
        {QStringLiteral("message.fill"), QStringLiteral("chat-fill")},
        {QStringLiteral("mic.fill"), QStringLiteral("mic-fill")},
        {QStringLiteral("mic.slash.fill"), QStringLiteral("mic-mute-fill")},
        {QStringLiteral("moon"), QStringLiteral("moon")},
        {QStringLiteral("moon.fill"), QStringLiteral("moon-fill")},
        {QStringLiteral("moon.stars.fill"), QStringLiteral("moon-stars-fill")},
        {QStringLiteral("music.note"), QStringLiteral("music-note-beamed")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause-fill")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("play-circle-fill")},
        {QStringLiteral("play.fill"), QStringLiteral("play-fill")},
        {QStringLiteral("quote.bubble"), QStringLiteral("chat-quote")},
        {QStringLiteral("repeat"), QStringLiteral("repeat")},
        {QStringLiteral("repeat.1"), QStringLiteral("repeat-1")},
        {QStringLiteral("shuffle"), QStringLiteral("shuffle")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("sliders")},
        {QStringLiteral("sparkle"), QStringLiteral("stars")},
        {QStringLiteral("speaker.fill"), QStringLiteral("volume-off-fill")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("volume-mute-fill")},
        {QStringLiteral("speaker.wave.1.fill"), QStringLiteral("volume-down-fill")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("volume-up-two-waves-fill")},
        {QStringLiteral("speaker.wave.3.fill"), QStringLiteral("volume-up-fill")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("sun-fill")},
        {QStringLiteral("sun.min.fill"), QStringLiteral("brightness-low-fill")},
        {QStringLiteral("sunrise.fill"), QStringLiteral("sunrise-fill")},
        {QStringLiteral("sunset.fill"), QStringLiteral("sunset-fill")},
        {QStringLiteral("timer"), QStringLiteral("stopwatch-fill")},
        {QStringLiteral("umbrella.fill"), QStringLiteral("umbrella-fill")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video-fill")},
        {QStringLiteral("xmark"), QStringLiteral("x-lg")},
    };
    return names;
}

std::optional<QString> existingIcon(const QString &file)
{
    const QString path = Resources::sharePath(QStringLiteral("symbols/%1.svg").arg(file));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

// The icon in its own colours, for the symbols that have one.
std::optional<QString> multicolorIcon(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return existingIcon(QStringLiteral("multicolor/") + *it);
}

// The SVG fitted into a transparent square of `pixelSize` pixels, keeping its
// aspect ratio.
QImage render(QSvgRenderer &renderer, int pixelSize)
{
    QImage result(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    QSizeF size = renderer.defaultSize();
    size.scale(pixelSize, pixelSize, Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF((pixelSize - size.width()) / 2, (pixelSize - size.height()) / 2, size.width(), size.height()));
    return result;
}

// The symbol's SVG drawn in `color`: for a name the table lacks, the
// generic symbol.
QImage tintedImage(const QString &name, int pixelSize, const QColor &color)
{
    // A name the table lacks shows as a generic symbol rather than nothing,
    // so a missing entry is seen instead of leaving an empty square.
    auto path = Symbols::filePath(name);
    if (!path)
        path = existingIcon(QStringLiteral("question-square"));
    if (!path)
        return {};
    QSvgRenderer renderer(*path);
    if (!renderer.isValid())
        return {};
    QImage result = render(renderer, pixelSize);
    // Tint: keep the icon's coverage, replace its colour.
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

// The symbol in its own colours, where it has them, else tinted.
QImage ownColoursImage(const QString &name, int pixelSize, const QColor &foreground)
{
    const std::optional<QString> path = multicolorIcon(name);
    if (!path)
        return tintedImage(name, pixelSize, foreground);
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return tintedImage(name, pixelSize, foreground);
    // The parts without a colour of their own take the foreground's.
    QSvgRenderer renderer(file.readAll().replace("currentColor", foreground.name(QColor::HexRgb).toLatin1()));
    if (!renderer.isValid())
        return tintedImage(name, pixelSize, foreground);
    return render(renderer, pixelSize);
}

// The symbols drawn so far, by name, size, colour and kind: views draw their
// symbols at every paint (a media button at each of the scene's repaints
// over it), and each new image reads and parses an SVG file. Bounded by
// the images' bytes; a colour that changes over time (a fade) only pushes
// out the images used least recently.
class DrawnSymbols {
public:
    enum class Kind { tinted, multicolor };

    QImage image(Kind kind, const QString &name, int pixelSize, const QColor &color, const std::function<QImage()> &draw)
    {
        const Key key{kind, name, pixelSize, color.rgba64()};
        {
            const QMutexLocker locker(&m_mutex);
            if (const QImage *kept = m_images.object(key))
                return *kept;
        }
        // Drawn unlocked: two threads may draw one symbol, and the later
        // one is kept.
        QImage drawn = draw();
        const QMutexLocker locker(&m_mutex);
        m_images.insert(key, new QImage(drawn), std::max<qsizetype>(1, drawn.sizeInBytes()));
        return drawn;
    }

private:
    struct Key {
        Kind kind;
        QString name;
        int pixelSize;
        QRgba64 color;

        bool operator==(const Key &other) const
        {
            return kind == other.kind && name == other.name && pixelSize == other.pixelSize && quint64(color) == quint64(other.color);
        }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, int(key.kind), key.name, key.pixelSize, quint64(key.color)); }
    };

    static constexpr qsizetype maximumBytes = 8 * 1024 * 1024;

    QMutex m_mutex;
    QCache<Key, QImage> m_images{maximumBytes};
};

DrawnSymbols &drawnSymbols()
{
    static DrawnSymbols symbols;
    return symbols;
}

// Draws the image that `imageOfSize` makes for a size in device pixels,
// fitted into `box`, sharp at the painter's device pixel ratio.
void drawFitted(QPainter &painter, const QRectF &box, const std::function<QImage(int)> &imageOfSize)
{
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The size in device pixels: the painter may scale (a zoomed scene, a
    // high-density screen).
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF onDevice = painter.deviceTransform().mapRect(square);
    const int pixels = static_cast<int>(std::ceil(std::max(onDevice.width(), onDevice.height()) * ratio));
    const QImage symbol = imageOfSize(pixels);
    if (symbol.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, symbol);
    painter.restore();
}

} // namespace

namespace Symbols {

std::optional<QString> filePath(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return existingIcon(*it);
}

QImage image(const QString &name, int pixelSize, const QColor &color)
{
    if (pixelSize <= 0 || name.isEmpty())
        return {};
    return drawnSymbols().image(DrawnSymbols::Kind::tinted, name, pixelSize, color, [&] { return tintedImage(name, pixelSize, color); });
}

QImage multicolorImage(const QString &name, int pixelSize, const QColor &foreground)
{
    if (pixelSize <= 0 || name.isEmpty())
        return {};
    return drawnSymbols().image(DrawnSymbols::Kind::multicolor, name, pixelSize, foreground,
                                [&] { return ownColoursImage(name, pixelSize, foreground); });
}

void draw(QPainter &painter, const QRectF &box, const QString &name, const QColor &color)
{
    drawFitted(painter, box, [&](int pixels) { return image(name, pixels, color); });
}

void drawMulticolor(QPainter &painter, const QRectF &box, const QString &name, const QColor &foreground)
{
    drawFitted(painter, box, [&](int pixels) { return multicolorImage(name, pixels, foreground); });
}

} // namespace Symbols
