#include "Platform/Linux/Wayland/SurfaceScale.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

// A device pixel ratio is read to the compositor's 120ths and kept as a
// reduced fraction; below 1 (or not a number) is no scale.
TEST(SurfaceScaleTest, ARatioIsTheCompositorsFractionReduced)
{
    struct Case {
        const char *name;
        double ratio;
        int pixels;
        int points;
    };
    const Case cases[] = {
        {"1", 1.0, 1, 1},
        {"2", 2.0, 2, 1},
        {"3", 3.0, 3, 1},
        {"1.25: 5 pixels in 4 points", 1.25, 5, 4},
        {"1.5: 3 pixels in 2 points", 1.5, 3, 2},
        {"1.75: 7 pixels in 4 points", 1.75, 7, 4},
        {"a 120th off: the nearest 120th", 1.5 + 1e-9, 3, 2},
        {"1.1 (132/120): 11 pixels in 10 points", 1.1, 11, 10},
    };
    for (const Case &c : cases) {
        const std::optional<SurfaceScale> scale = SurfaceScale::of(c.ratio);
        ASSERT_TRUE(scale) << c.name;
        EXPECT_EQ(scale->pixels(), c.pixels) << c.name;
        EXPECT_EQ(scale->points(), c.points) << c.name;
        EXPECT_EQ(scale->isWhole(), c.points == 1) << c.name;
    }
    for (const double below : {0.0, 0.5, -1.0, std::nan("")})
        EXPECT_FALSE(SurfaceScale::of(below)) << below;
}

// A surface's position and size are whole points of its parent: an area of
// device pixels that does not start or end where a whole point is a whole
// pixel is covered by the steps around it, and what covers it is exact in
// points.
TEST(SurfaceScaleTest, AnAreaIsCoveredOnStepsThatAreWholePointsAndWholePixels)
{
    struct Case {
        const char *name;
        QRect area;
        double ratio;
        QRect covered;
        QPoint position;
        QSize size;
    };
    const Case cases[] = {
        {"scale 1: the area itself", QRect(563, 10, 19, 12), 1, QRect(563, 10, 19, 12), QPoint(563, 10), QSize(19, 12)},
        {"scale 2, on whole points", QRect(1126, 20, 38, 24), 2, QRect(1126, 20, 38, 24), QPoint(563, 10), QSize(19, 12)},
        {"scale 2, odd start and size", QRect(1127, 21, 37, 23), 2, QRect(1126, 20, 38, 24), QPoint(563, 10), QSize(19, 12)},
        {"scale 2, odd start, even size", QRect(1127, 20, 38, 24), 2, QRect(1126, 20, 40, 24), QPoint(563, 10), QSize(20, 12)},
        {"scale 3", QRect(4, 5, 7, 1), 3, QRect(3, 3, 9, 3), QPoint(1, 1), QSize(3, 1)},
        {"left of the panel's origin", QRect(-3, 0, 4, 2), 2, QRect(-4, 0, 6, 2), QPoint(-2, 0), QSize(3, 1)},
        {"1.5, on steps of 3 pixels", QRect(846, 6, 45, 33), 1.5, QRect(846, 6, 45, 33), QPoint(564, 4), QSize(30, 22)},
        {"1.5, off the steps", QRect(845, 7, 44, 31), 1.5, QRect(843, 6, 48, 33), QPoint(562, 4), QSize(32, 22)},
        {"1.25, steps of 5 pixels", QRect(701, 4, 40, 26), 1.25, QRect(700, 0, 45, 30), QPoint(560, 0), QSize(36, 24)},
        {"1.75, steps of 7 pixels", QRect(980, 7, 50, 40), 1.75, QRect(980, 7, 56, 42), QPoint(560, 4), QSize(32, 24)},
    };
    for (const Case &c : cases) {
        const SurfaceScale scale = *SurfaceScale::of(c.ratio);
        const QRect covered = scale.covering(c.area);
        EXPECT_EQ(covered, c.covered) << c.name;
        EXPECT_TRUE(covered.contains(c.area)) << c.name;
        EXPECT_EQ(scale.toPoints(covered.topLeft()), c.position) << c.name;
        EXPECT_EQ(scale.toPoints(covered.size()), c.size) << c.name;
        // Back in pixels exactly: the surface lines up with its parent's
        // pixels.
        EXPECT_EQ(QSizeF(scale.toPoints(covered.size())) * c.ratio, QSizeF(covered.size())) << c.name;
    }
}
