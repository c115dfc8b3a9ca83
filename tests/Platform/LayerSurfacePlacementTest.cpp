#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"

#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

using Layer = LayerSurfacePlacement::Layer;

// Two outputs side by side, 1920×1080 and 1280×1024, and one below them.
const QList<QRect> outputs{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(0, 1080, 1920, 1080)};
// The notch panel of a simulated notch (929 × 296), hung from the top centre
// of each output as the notch computes it.
const QSize panel(929, 296);
const QRect onFirst(QPoint(496, 0), panel);
const QRect onSecond(QPoint(2096, 0), panel);
const QRect onThird(QPoint(496, 1080), panel);

TEST(LayerSurfacePlacementTest, APanelGoesOnTheTopLayerOfTheOutputThatHoldsItsTopCentreAtItsOwnSize)
{
    struct Case {
        const char *name;
        QRect frame;
        std::optional<qsizetype> output;
    };
    const Case cases[] = {
        {"the first output", onFirst, 0},
        {"the output to the right", onSecond, 1},
        {"the output below, though the one above touches its top edge", onThird, 2},
        // Its left end lies on the first output.
        {"across two outputs, by its top centre", QRect(QPoint(1500, 0), panel), 1},
        {"off every output: the compositor chooses", QRect(QPoint(5000, 0), panel), std::nullopt},
    };
    for (const Case &c : cases) {
        const LayerSurfacePlacement placement = LayerSurfacePlacement::forPanel(c.frame, outputs);
        EXPECT_EQ(placement.output, c.output) << c.name;
        // A full-screen window covers the top layer; nothing else does.
        EXPECT_EQ(placement.layer, Layer::top) << c.name;
        EXPECT_EQ(placement.size, panel) << c.name;
    }
    EXPECT_EQ(LayerSurfacePlacement::forPanel(onFirst, {}).output, std::nullopt) << "no outputs known";
}

QRegion regionOf(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}

TEST(LayerSurfacePlacementTest, TheInputRegionIsTheSilhouetteAndTheStripAboveItToTheTopEdge)
{
    QPainterPath notch;
    notch.addRoundedRect(QRectF(369.5, 0, 190, 32), 10, 10);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(389.5, 3, 150, 20), 10, 10);

    // The notch hangs from the top edge already.
    EXPECT_EQ(LayerSurfacePlacement::inputRegion(regionOf(notch)), regionOf(notch));

    // A floating pill takes the gap above it, as wide as the pill: the
    // pointer against the screen's edge is on it.
    const QRegion pillInput = LayerSurfacePlacement::inputRegion(regionOf(pill));
    const QRect pillBounds = regionOf(pill).boundingRect();
    EXPECT_EQ(pillInput.intersected(regionOf(pill)), regionOf(pill));
    EXPECT_TRUE(pillInput.contains(QPoint(pillBounds.left(), 0)));
    EXPECT_TRUE(pillInput.contains(QPoint(pillBounds.right(), 2)));
    EXPECT_FALSE(pillInput.contains(QPoint(pillBounds.left() - 1, 0)));
    EXPECT_FALSE(pillInput.contains(QPoint(pillBounds.right() + 1, 1)));
    EXPECT_EQ(pillInput.boundingRect(), pillBounds.adjusted(0, -3, 0, 0));

    // No silhouette (a suppressed notch) takes nothing.
    EXPECT_TRUE(LayerSurfacePlacement::inputRegion(QRegion()).isEmpty());
}

} // namespace
