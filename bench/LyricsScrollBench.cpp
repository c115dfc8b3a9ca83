// The cost of one frame of the lock screen's lyrics while the column glides
// from line to line: the band (780 × 420) rendered into an image at 60
// frames a second, the next line taken as soon as the scroll rests, as the
// backdrop repaints the band while the song is sung.

#include "LockScreen/LyricsView.h"
#include "Platform/Fake/FakePlatform.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void lyricsScrollFrame(benchmark::State &state)
{
    FakePlatform platform;
    QList<LyricLine> lines;
    for (int line = 0; line < 200; ++line)
        lines.append(LyricLine{line, 4.0 * line, QStringLiteral("Uma linha de letra número %1, cantada devagar").arg(line)});
    const QSizeF size(780, 420);
    QGraphicsScene scene(QRectF(QPointF(), size));
    auto *column = new LyricsLayerView(platform.scheduler, size);
    scene.addItem(column);
    int current = 0;
    column->update(lines, true, current);

    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (!column->isScrolling())
            column->update(lines, true, ++current % int(lines.size()));
        platform.scheduler.advance(1.0 / 60);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        scene.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(lyricsScrollFrame)->Unit(benchmark::kMicrosecond);

} // namespace
