#pragma once

#include <QByteArray>
#include <QImage>

// Images that other programs hand over (players' covers, applications'
// icons), decoded as data alone: a raster image of a few plain formats, or
// an SVG document that draws from itself alone. Nothing they name is opened,
// and their size is checked before anything of them is inflated. Any thread.
namespace OutsideImage {

// The most pixels a raster image may have: 4096 × 4096. Covers and icons
// never need more than a few thousand pixels a side, and a header that
// claims more is refused before any of the image is inflated. The bound is
// what bounds a decode's time: the largest allowed PNG decodes in about half
// a second, where one of 30000 × 30000 kept a thread inflating for half a
// minute.
inline constexpr qint64 largestArea = qint64(4096) * 4096;
// The toolkit's bound on what one image reader allocates, in MiB: the
// largest area at 4 bytes a pixel. A reader whose pixels take more (16 bits
// a channel) gives up before it allocates. It is the toolkit's one setting
// for the whole process, set as the first image is decoded.
inline constexpr int allocationLimitMegabytes = 64;
// The largest SVG document, once ungzipped.
inline constexpr qsizetype largestDocument = 8 * 1024 * 1024;
// The most elements an SVG may draw, each <use> counting the elements of
// its target again, and the most drawn through a filter. Drawing takes up
// to 0.4 ms an element at 720 pixels (a document of 8 MB of shapes took
// 38 s), and QtSvg 6.8 takes some 80 ms for each element it draws through a
// blur: the bounds keep a drawing within about 1.5 s and 0.7 s. Icons have
// some hundreds of elements and a few filters. A <use> of a target that
// holds a <use> itself is refused: through nested ones each level doubles
// the drawing (2^18 drawings took 0.45 s with QtSvg 6.8).
inline constexpr int largestElementCount = 4000;
inline constexpr int largestFilteredCount = 8;

// The image in `bytes` within `pixels` square: a raster image as it is, or
// scaled down (aspect kept) when larger; an SVG drawn fitted into the
// square. Null when `bytes` hold none of these: another format, an SVG that
// names anything outside itself or goes beyond the bounds on elements, a
// raster larger than largestArea.
QImage decode(const QByteArray &bytes, int pixels);

} // namespace OutsideImage
