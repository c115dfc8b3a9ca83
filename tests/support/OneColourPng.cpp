#include "OneColourPng.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// `data` deflated (raw, without zlib's header) from a fresh start, ending
// with `flush`: Z_FULL_FLUSH leaves the next block free of any reference to
// this one, Z_FINISH makes the last block.
QByteArray deflated(const QByteArray &data, int flush)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

namespace OneColourPng {

QByteArray make(QSize size, const QColor &colour, int bitsPerChannel)
{
    const int bytesPerChannel = bitsPerChannel / 8;
    // A row: its filter byte (none), then its pixels, big-endian channels.
    QByteArray pixel;
    for (const int channel : {colour.red(), colour.green(), colour.blue()})
        pixel += QByteArray(bytesPerChannel, char(channel));
    const QByteArray row = QByteArray(1, '\0') + pixel.repeated(size.width());

    // Every row is the same, and a band of rows deflated up to a full flush
    // refers to nothing before it: the image's data is one band's deflated
    // bytes over and over, then the rows left as the last block.
    const int bandRows = std::min(size.height(), 64);
    const QByteArray band = row.repeated(bandRows);
    const QByteArray rest = row.repeated(size.height() % bandRows);
    const int bands = size.height() / bandRows;
    QByteArray data("\x78\xda", 2);
    data += deflated(band, Z_FULL_FLUSH).repeated(bands);
    data += deflated(rest, Z_FINISH);
    const uLong bandSum = adler32(1, reinterpret_cast<const Bytef *>(band.constData()), uInt(band.size()));
    uLong sum = 1;
    for (int index = 0; index < bands; ++index)
        sum = adler32_combine(sum, bandSum, z_off_t(band.size()));
    sum = adler32(sum, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size()));
    data += bigEndian(quint32(sum));

    // RGB (colour type 2), deflate, adaptive filters, no interlace.
    const QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height())) + QByteArray(1, char(bitsPerChannel))
        + QByteArray("\x02\x00\x00\x00", 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

} // namespace OneColourPng
