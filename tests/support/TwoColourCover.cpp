#include "TwoColourCover.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace TwoColourCover {

QByteArray png(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({left.rgb(), right.rgb()});
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, x < side / 2 ? 0 : 1);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return buffer.data();
}

} // namespace TwoColourCover
