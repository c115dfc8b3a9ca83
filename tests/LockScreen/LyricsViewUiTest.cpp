// The lyrics column as drawn: the lines look as their text drawn in place
// with its style and the edge fades, and a scroll moves pictures of the
// lines made once instead of drawing the column anew at every frame.

#include "LockScreen/LyricsView.h"
#include "Platform/Fake/FakePlatform.h"
#include "Rendering.h"
#include "Shared/Typography.h"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<LyricLine> lines(int count)
{
    QList<LyricLine> result;
    for (int line = 0; line < count; ++line)
        result.append(LyricLine{line, 5.0 * line, QStringLiteral("Linha número %1 da canção").arg(line)});
    return result;
}

class LyricsColumnUi : public ::testing::Test {
protected:
    LyricsColumnUi() { scene.addItem(column); }

    QImage render() { return Rendering::renderOnTransparent(scene, QRectF(QPointF(), column->boundingRect().size())); }
    // Frames of 1/60 s, each drawn, until the column rests.
    void playScroll()
    {
        for (int frame = 0; frame < 600 && column->isScrolling(); ++frame) {
            platform.scheduler.advance(1.0 / 60);
            render();
        }
    }

    // The column as its lines' text drawn straight onto one layer, each
    // with its style about its centre, the layer then faded at the edges.
    QImage reference(const QList<LyricLine> &shown) const
    {
        const QSizeF size = column->boundingRect().size();
        QImage layer(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setFont(Typography::systemFont(LyricsLayerView::fontSize, QFont::Bold));
        painter.setPen(Qt::white);
        for (int line = 0; line < shown.size(); ++line) {
            const QRectF frame = column->lineFrames()[line].translated(0, column->scrollOffset());
            const LyricsLayerView::Style style = column->shownStyle(line);
            painter.save();
            painter.setOpacity(style.opacity);
            painter.translate(frame.center());
            painter.scale(style.scale, style.scale);
            painter.translate(-frame.center());
            painter.drawText(frame, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown[line].text);
            painter.restore();
        }
        QLinearGradient fade(0, 0, 0, size.height());
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(LyricsLayerView::fadeFraction, Qt::black);
        fade.setColorAt(1 - LyricsLayerView::fadeFraction, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(QRectF(QPointF(), size), fade);
        painter.end();
        return layer;
    }

    FakePlatform platform;
    QGraphicsScene scene;
    LyricsLayerView *column = new LyricsLayerView(platform.scheduler, QSizeF(600, 300));
};

TEST_F(LyricsColumnUi, LinesLookAsTheirTextDrawnInPlaceWithTheFades)
{
    const QList<LyricLine> song = lines(8);
    column->update(song, true, 2);
    // On whole pixels, where text drawn in place and a picture moved there
    // meet exactly.
    if (column->scrollOffset() != std::round(column->scrollOffset()))
        column->setSize(QSizeF(600, 301));
    ASSERT_EQ(column->scrollOffset(), std::round(column->scrollOffset()));

    // Compared as stored, premultiplied, where faint pixels keep their
    // rounding small.
    const QImage drawn = render().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = reference(song).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int inked = 0;
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *drawnLine = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        const auto *expectedLine = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawnLine[x];
            const QRgb b = expectedLine[x];
            inked += qAlpha(b) > 0;
            worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b))});
        }
    }
    EXPECT_GT(inked, 1000) << "lines on screen";
    // Opacity and fade are rounded in another order.
    EXPECT_LE(worst, 3);
}

TEST_F(LyricsColumnUi, AScrollMovesLinesDrawnOnce)
{
    column->update(lines(14), true, 0);
    render();
    const quint64 atRest = column->linesRendered();
    EXPECT_GT(atRest, 2u);
    EXPECT_LT(atRest, 14u) << "only the lines on screen";

    // Four lines down, on the spring: lines come on screen and are drawn
    // once each; the two restyled lines once more at their new scale.
    column->update(lines(14), true, 4);
    ASSERT_TRUE(column->isScrolling());
    playScroll();
    const quint64 scrolled = column->linesRendered() - atRest;
    EXPECT_GE(scrolled, 4u);
    EXPECT_LE(scrolled, 4u + 2u + 1u);

    // At rest nothing is drawn again.
    render();
    render();
    EXPECT_EQ(column->linesRendered(), atRest + scrolled);
}

} // namespace
