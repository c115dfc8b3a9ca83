#include "Platform/OutsideImage.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Formats whose readers decode the bytes they are given and nothing else.
// Not SVG through the toolkit's image reader, which would open what the
// document names; nor whatever other reader a plugin adds (some run
// programs, some read documents of several files).
constexpr std::array rasterFormats{"png", "jpeg", "gif", "bmp", "ico", "xpm", "webp"};

bool isRasterFormat(const QByteArray &format)
{
    return std::find(rasterFormats.begin(), rasterFormats.end(), format) != rasterFormats.end();
}

void limitAllocations()
{
    // The toolkit's limit is one for the process: set once, before the first
    // reader runs on any thread.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(OutsideImage::allocationLimitMegabytes);
        return true;
    }();
    Q_UNUSED(limited);
}

QImage raster(QImageReader &reader, int pixels)
{
    // A reader that cannot tell the size before decoding cannot be bounded.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > OutsideImage::largestArea)
        return {};
    reader.setAutoTransform(true);
    // A palette image is never read at a smaller size: the readers scale it
    // as read, in its own format, which loses its colours.
    const QImage::Format stored = reader.imageFormat();
    const bool hasPalette = stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB || stored == QImage::Format_Indexed8;
    if (std::max(size.width(), size.height()) > pixels && !hasPalette)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull() || std::max(image.width(), image.height()) <= pixels)
        return image;
    // Palette images and readers that scale nothing as they read are scaled
    // here, from 32 bits a pixel: smooth scaling keeps a palette image's
    // format but not its palette (a two-colour PNG came out as a
    // black-and-white checkerboard).
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isGzipped(const QByteArray &bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b;
}

// The document inside gzipped `bytes` (an .svgz), when it takes at most
// OutsideImage::largestDocument bytes.
std::optional<QByteArray> ungzipped(const QByteArray &bytes)
{
    z_stream stream{};
    // 16 + the largest window: a gzip header, not a zlib one.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray document;
    std::array<char, 64 * 1024> chunk;
    int result = Z_OK;
    while (result == Z_OK && document.size() <= OutsideImage::largestDocument) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        document.append(chunk.data(), qsizetype(chunk.size() - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || document.size() > OutsideImage::largestDocument)
        return std::nullopt;
    return document;
}

// Whether the SVG document may be drawn: it draws from itself alone, within
// the bounds of OutsideImage. QtSvg (6.4 and 6.8 alike) opens the path, or
// decodes the data: address, that an <image> names (xlink:href, and href from
// 6.8 on): a path with a blocking open, so a FIFO or /proc/self/fd/N of one
// of the app's own pipes holds the thread for good, and the data through
// every image reader, SVG included, which may name files again. Nothing else
// of a document made it open a file (<use>, gradients, patterns, filters,
// fonts, CSS @import and url() tried). So an <image> refuses the whole
// document (an icon with an embedded bitmap shows as none), and so does
// anything else that points outside: a reference that is not to an element
// of the document itself, an entity declaration (text that would be parsed
// in as markup), a stylesheet.
bool mayBeDrawn(const QByteArray &document)
{
    QXmlStreamReader xml(document);
    bool inStyle = false;
    // A style sheet that names a filter may apply it to every element.
    bool styleFilters = false;
    int elements = 0;
    int filtered = 0;
    // A <use> draws its target again: the elements of each target, and which
    // targets hold a <use> themselves (one drawn again through another
    // doubles at each level, so that is refused).
    struct Open {
        QString id;
        int first;
        bool holdsUse;
    };
    QList<Open> open;
    QHash<QString, int> sizes;
    QSet<QString> holdingUse;
    QStringList used;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionTarget() == u"xml-stylesheet")
                return false;
            break;
        case QXmlStreamReader::StartElement: {
            if (elements == 0 && xml.name() != u"svg")
                return false;
            if (++elements > OutsideImage::largestElementCount || xml.name() == u"image")
                return false;
            const bool isUse = xml.name() == u"use";
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                if (attribute.name() == u"href" && !attribute.value().startsWith(u'#'))
                    return false;
                if (attribute.name() == u"href" && isUse)
                    used.append(attribute.value().mid(1).toString());
                if (attribute.name() == u"filter" || (attribute.name() == u"style" && attribute.value().contains(u"filter")))
                    ++filtered;
            }
            open.append(Open{xml.attributes().value(QStringLiteral("id")).toString(), elements, isUse});
            inStyle = xml.name() == u"style";
            break;
        }
        case QXmlStreamReader::EndElement: {
            inStyle = false;
            if (open.isEmpty())
                break;
            const Open element = open.takeLast();
            if (!element.id.isEmpty()) {
                sizes.insert(element.id, elements - element.first + 1);
                if (element.holdsUse)
                    holdingUse.insert(element.id);
            }
            if (element.holdsUse && !open.isEmpty())
                open.last().holdsUse = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (inStyle && xml.text().contains(u"@import", Qt::CaseInsensitive))
                return false;
            styleFilters = styleFilters || (inStyle && xml.text().contains(u"filter"));
            break;
        default:
            break;
        }
    }
    int drawn = elements;
    for (const QString &target : std::as_const(used)) {
        if (holdingUse.contains(target))
            return false;
        drawn += sizes.value(target);
    }
    return elements > 0 && !xml.hasError() && drawn <= OutsideImage::largestElementCount
        && (styleFilters ? elements : filtered) <= OutsideImage::largestFilteredCount;
}

QImage scalable(const QByteArray &bytes, int pixels)
{
    const std::optional<QByteArray> document = isGzipped(bytes) ? ungzipped(bytes) : std::optional(bytes);
    if (!document || document->size() > OutsideImage::largestDocument || !mayBeDrawn(*document))
        return {};
    // QtSvg's renderer itself: the toolkit's SVG image reader is a package
    // of its own on Debian 13, which may be missing.
    QSvgRenderer renderer(*document);
    if (!renderer.isValid())
        return {};
    const QSize size = renderer.defaultSize();
    QImage image(size.isEmpty() ? QSize(pixels, pixels) : size.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

namespace OutsideImage {

QImage decode(const QByteArray &bytes, int pixels)
{
    if (bytes.isEmpty() || pixels <= 0)
        return {};
    limitAllocations();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return isRasterFormat(reader.format()) ? raster(reader, pixels) : scalable(bytes, pixels);
}

} // namespace OutsideImage
