#include "SilenceFile.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

bool writeSilenceFile(const QString &path, int seconds)
{
    constexpr quint32 rate = 8000;
    const quint32 dataSize = rate * 2 * quint32(seconds);
    QByteArray header;
    const auto add32 = [&](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        header.append(bytes, 4);
    };
    const auto add16 = [&](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        header.append(bytes, 2);
    };
    header.append("RIFF");
    add32(36 + dataSize);
    header.append("WAVEfmt ");
    add32(16);
    add16(1); // PCM
    add16(1); // mono
    add32(rate);
    add32(rate * 2);
    add16(2);
    add16(16);
    header.append("data");
    add32(dataSize);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size()
           && file.write(QByteArray(qsizetype(dataSize), '\0')) == qint64(dataSize);
}
