#include "Platform/OutsideImage.h"

#include "OneColourPng.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>
#include <ostream>

namespace {

const QColor red(220, 20, 30);
const QColor planted(20, 200, 40);

QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

QByteArray filled(QSize size, const QColor &colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

// An SVG document 16 points square around `body`, whose shapes are red.
QByteArray svg(const QByteArray &body, const QByteArray &prologue = {})
{
    return prologue + R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16">)svg" + body
        + "</svg>";
}

const QByteArray redSquare = R"svg(<rect width="16" height="16" fill="#dc141e"/>)svg";

QByteArray gzipped(const QByteArray &data)
{
    z_stream stream{};
    // 16 + the largest window: a gzip header, as an .svgz has.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// What another program hands over as a cover or an icon, decoded within
// 128 pixels. A hostile document names `plantedPng`, a green image of the
// test's own: a decoder that opened it would show green.
struct DecodeCase {
    const char *name;
    QByteArray (*bytes)(const QByteArray &plantedPng);
    // The size decoded; none where the bytes are refused.
    std::optional<QSize> size;
    QColor centre = red;
};

void PrintTo(const DecodeCase &row, std::ostream *out)
{
    *out << row.name;
}

class OutsideImageDecode : public ::testing::TestWithParam<DecodeCase> {
protected:
    QTemporaryDir folder;
};

// JPEG is lossy: its colours come back near the ones written.
bool near(const QColor &seen, const QColor &expected)
{
    return std::abs(seen.red() - expected.red()) <= 8 && std::abs(seen.green() - expected.green()) <= 8 && std::abs(seen.blue() - expected.blue()) <= 8;
}

TEST_P(OutsideImageDecode, DecodesDataAloneWithinItsBounds)
{
    const QString plantedPath = folder.filePath(QStringLiteral("planted.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(planted);
    ASSERT_TRUE(image.save(plantedPath));

    const QImage decoded = OutsideImage::decode(GetParam().bytes(plantedPath.toUtf8()), 128);
    if (!GetParam().size) {
        EXPECT_TRUE(decoded.isNull()) << "decoded " << decoded.width() << "x" << decoded.height() << ", centre "
                                      << decoded.pixelColor(decoded.width() / 2, decoded.height() / 2).name().toStdString();
        return;
    }
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), *GetParam().size);
    const QColor centre = decoded.pixelColor(decoded.width() / 2, decoded.height() / 2);
    EXPECT_TRUE(near(centre, GetParam().centre)) << centre.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    , OutsideImageDecode,
    ::testing::Values(
        DecodeCase{"PngAsItIs", [](const QByteArray &) { return filled(QSize(40, 30), red, "png"); }, QSize(40, 30)},
        DecodeCase{"JpegLargerThanAskedScaledDown", [](const QByteArray &) { return filled(QSize(1000, 500), red, "jpeg"); }, QSize(128, 64)},
        DecodeCase{"ASliverKeepsAPixel", [](const QByteArray &) { return filled(QSize(4000, 1), red, "png"); }, QSize(128, 1)},
        // The bound is on the area: the largest one decodes, one more
        // column does not.
        DecodeCase{"LargestArea", [](const QByteArray &) { return OneColourPng::make(QSize(4096, 4096), red); }, QSize(128, 128)},
        DecodeCase{"BeyondTheLargestArea", [](const QByteArray &) { return OneColourPng::make(QSize(4097, 4096), red); }, std::nullopt},
        // Refused from its header, before 2.7 GB are inflated.
        DecodeCase{"HugePng", [](const QByteArray &) { return OneColourPng::make(QSize(30000, 30000), red); }, std::nullopt},
        // Within the area, but 16 bits a channel need 72 MB: the toolkit's
        // allocation limit refuses it.
        DecodeCase{"DeepPngBeyondTheAllocationLimit", [](const QByteArray &) { return OneColourPng::make(QSize(3000, 3000), red, 16); }, std::nullopt},
        DecodeCase{"DeepPngWithinTheAllocationLimit", [](const QByteArray &) { return OneColourPng::make(QSize(2000, 2000), red, 16); }, QSize(128, 128)},
        DecodeCase{"NotAnImage", [](const QByteArray &) { return QByteArray("Título da canção"); }, std::nullopt},
        // Drawn at the size asked, not at its own.
        DecodeCase{"SvgOfShapes", [](const QByteArray &) { return svg(redSquare); }, QSize(128, 128)},
        DecodeCase{"GzippedSvg", [](const QByteArray &) { return gzipped(svg(redSquare)); }, QSize(128, 128)},
        DecodeCase{"SvgWithTheSvgDoctype",
                   [](const QByteArray &) {
                       return svg(redSquare, R"svg(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)svg");
                   },
                   QSize(128, 128)},
        DecodeCase{"SvgReferringToItsOwnElements",
                   [](const QByteArray &) {
                       return svg(R"svg(<defs><linearGradient id="base"><stop offset="0" stop-color="#dc141e"/></linearGradient>)svg"
                                  R"svg(<linearGradient id="fill" xlink:href="#base"/><rect id="square" width="16" height="16" fill="url(#fill)"/></defs>)svg"
                                  R"svg(<use xlink:href="#square"/>)svg");
                   },
                   QSize(128, 128)},
        // The root and the shapes, each a pixel but one.
        DecodeCase{"SvgOfAsManyElementsAsAllowed",
                   [](const QByteArray &) { return svg(redSquare + QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(OutsideImage::largestElementCount - 2)); },
                   QSize(128, 128)},
        DecodeCase{"SvgOfOneElementTooMany",
                   [](const QByteArray &) { return svg(redSquare + QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(OutsideImage::largestElementCount - 1)); },
                   std::nullopt},
        // A group of a hundred shapes drawn forty times over.
        DecodeCase{"SvgDrawingTooManyElementsThroughUse",
                   [](const QByteArray &) {
                       return svg(R"svg(<defs><g id="many">)svg" + QByteArray(R"svg(<rect width="1" height="1"/>)svg").repeated(100) + R"svg(</g></defs>)svg"
                                  + QByteArray(R"svg(<use xlink:href="#many"/>)svg").repeated(40));
                   },
                   std::nullopt},
        // Each level draws the one below twice: refused at the first.
        DecodeCase{"SvgUseOfAUse",
                   [](const QByteArray &) {
                       return svg(R"svg(<defs><g id="one">)svg" + redSquare + R"svg(</g><g id="two"><use xlink:href="#one"/><use xlink:href="#one"/></g></defs>)svg"
                                  R"svg(<use xlink:href="#two"/>)svg");
                   },
                   std::nullopt},
        DecodeCase{"SvgDrawingTooManyElementsThroughAFilter",
                   [](const QByteArray &) {
                       return svg(R"svg(<filter id="soft"><feGaussianBlur stdDeviation="1"/></filter>)svg"
                                  + QByteArray(R"svg(<rect width="16" height="16" fill="#dc141e" filter="url(#soft)"/>)svg").repeated(OutsideImage::largestFilteredCount + 1));
                   },
                   std::nullopt},
        DecodeCase{"SvgWhoseStyleSheetFiltersTooManyElements",
                   [](const QByteArray &) {
                       return svg(R"svg(<style>rect { filter: url(#soft) }</style><filter id="soft"><feGaussianBlur stdDeviation="1"/></filter>)svg"
                                  + redSquare.repeated(OutsideImage::largestFilteredCount));
                   },
                   std::nullopt},
        DecodeCase{"SvgImageNamingAFile",
                   [](const QByteArray &png) { return svg(redSquare + R"svg(<image width="16" height="16" xlink:href=")svg" + png + R"svg("/>)svg"); },
                   std::nullopt},
        // Qt 6.8 reads SVG 2's plain href too.
        DecodeCase{"SvgImageNamingAFileByHref",
                   [](const QByteArray &png) { return svg(redSquare + R"svg(<image width="16" height="16" href=")svg" + png + R"svg("/>)svg"); }, std::nullopt},
        DecodeCase{"SvgImageOfData",
                   [](const QByteArray &) {
                       QImage inner(16, 16, QImage::Format_RGB32);
                       inner.fill(planted);
                       return svg(redSquare + R"svg(<image width="16" height="16" xlink:href="data:image/png;base64,)svg" + encoded(inner, "png").toBase64()
                                  + R"svg("/>)svg");
                   },
                   std::nullopt},
        DecodeCase{"GzippedSvgImageNamingAFile",
                   [](const QByteArray &png) { return gzipped(svg(redSquare + R"svg(<image width="16" height="16" xlink:href=")svg" + png + R"svg("/>)svg")); },
                   std::nullopt},
        DecodeCase{"SvgUseOfAnotherDocument", [](const QByteArray &png) { return svg(redSquare + R"svg(<use xlink:href=")svg" + png + R"svg(#a"/>)svg"); },
                   std::nullopt},
        DecodeCase{"SvgDeclaringAnEntity",
                   [](const QByteArray &png) {
                       return svg(redSquare + "&picture;", R"svg(<!DOCTYPE svg [<!ENTITY picture '<image width="16" height="16" xlink:href=")svg" + png
                                                               + R"svg("/>'>]>)svg");
                   },
                   std::nullopt},
        DecodeCase{"SvgWithAStylesheet",
                   [](const QByteArray &png) { return svg(redSquare, R"svg(<?xml-stylesheet type="text/css" href=")svg" + png + R"svg("?>)svg"); }, std::nullopt},
        DecodeCase{"SvgImportingStyles", [](const QByteArray &png) { return svg("<style>@import url(" + png + ");</style>" + redSquare); },
                   std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

} // namespace
