#include "OverlayPixels.h"
#include "Platform/Fake/FakePanelOverlay.h"
#include "Platform/Linux/Wayland/OverlayComposer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A frame composed in memory is what the toolkit's painter composes (the
// fake overlay's picture, against which the X11 overlay's composition is
// checked too), pixel for pixel: pictures put and an image drawn replace what
// lies beneath them, cut at the area's edges; a masked layer holds the
// picture at each place, cut where the layer ends, its alpha times the
// mask's and the opacity's, over the background. Where the surface's whole
// points reach beyond the area, the frame is clear there.
TEST(OverlayComposerTest, AFrameIsComposedAsThePainterComposesIt)
{
    enum Picture { small, wide, label, fades };
    struct Case {
        const char *name;
        // The frame, in the area's coordinates.
        QRect frame;
        std::vector<std::pair<int, QPoint>> puts;
        std::optional<QPoint> drawnAt;
        // The masked layer's places of the label; none without a layer.
        std::vector<QPoint> layerPositions;
        double opacity = 1;
    };
    const QRect area(0, 0, 180, 24);
    const Case cases[] = {
        {"pictures put, cut at the left, right and bottom edges",
         area,
         {{small, QPoint(3, 2)}, {small, QPoint(-4, 5)}, {wide, QPoint(150, 18)}},
         std::nullopt,
         {}},
        {"an image drawn over what was put", area, {{small, QPoint(30, 2)}, {wide, QPoint(60, 9)}}, QPoint(40, -3), {}},
        {"a masked layer, its first copy cut at the left", area, {}, std::nullopt, {QPoint(-23, 1), QPoint(97, 1)}},
        {"a masked layer, faded and held", area, {}, std::nullopt, {QPoint(-5, 2), QPoint(115, 2)}, 0.6},
        {"a frame reaching a pixel beyond the area on every side",
         area.adjusted(-1, -1, 1, 1),
         {{small, QPoint(-2, -2)}, {wide, QPoint(170, 20)}},
         QPoint(-3, 20),
         {QPoint(12, 0)},
         0.8},
    };
    const QImage background = OverlayPixels::background(area.size());
    QImage labelPicture = OverlayPixels::varied(QSize(100, 20), 3);
    // The label of a marquee at a device pixel ratio of 2: pictures are
    // device pixels all the same.
    labelPicture.setDevicePixelRatio(2);
    const std::vector<std::pair<int, QImage>> pictures{
        {small, OverlayPixels::varied(QSize(12, 9), 1)},
        {wide, OverlayPixels::varied(QSize(40, 10), 5)},
        {label, labelPicture},
        {fades, OverlayPixels::fades(QSize(150, 22))},
    };
    const QImage drawn = OverlayPixels::varied(QSize(30, 8), 11);
    const QRect layer(QPoint(7, 1), QSize(150, 22));

    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        OverlayComposer composer;
        const auto expected = std::make_shared<FakePanelOverlay::State>();
        FakePanelOverlay painter(expected);
        composer.start(background, row.frame);
        painter.show(area, background);
        for (const auto &[index, picture] : pictures)
            painter.setPicture(index, picture);
        for (const auto &[index, position] : row.puts) {
            composer.replace(pictures[index].second, position);
            painter.put(index, position);
        }
        if (row.drawnAt) {
            composer.replace(drawn, *row.drawnAt);
            painter.draw(drawn, *row.drawnAt);
        }
        if (!row.layerPositions.empty()) {
            composer.drawMasked(layer, pictures[label].second, row.layerPositions, pictures[fades].second, row.opacity);
            painter.drawMasked(layer, label, row.layerPositions, fades, row.opacity);
        }
        painter.flush();

        const QImage &frame = composer.frame();
        ASSERT_EQ(frame.size(), row.frame.size());
        const QRect areaInFrame = area.translated(-row.frame.topLeft());
        EXPECT_TRUE(OverlayPixels::differByAtMost(frame.copy(areaInFrame), expected->picture(), 0));
        int beyond = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                beyond += !areaInFrame.contains(x, y) && frame.pixel(x, y) != 0;
        }
        EXPECT_EQ(beyond, 0) << "pixels beyond the area";
    }
}
