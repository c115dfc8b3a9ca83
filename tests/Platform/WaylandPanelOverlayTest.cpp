#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

// A surface's position and size are in points of its parent: at a buffer
// scale above 1, an area of device pixels that does not start or end on a
// whole point is covered by the whole points around it.
TEST(WaylandPanelOverlayTest, TheSurfaceCoversTheAreaInWholePoints)
{
    struct Case {
        const char *name;
        QRect area;
        int scale;
        QRect covered;
    };
    const Case cases[] = {
        {"scale 1: the area itself", QRect(563, 10, 19, 12), 1, QRect(563, 10, 19, 12)},
        {"scale 2, on whole points", QRect(1126, 20, 38, 24), 2, QRect(1126, 20, 38, 24)},
        {"scale 2, odd start and size", QRect(1127, 21, 37, 23), 2, QRect(1126, 20, 38, 24)},
        {"scale 2, odd start, even size", QRect(1127, 20, 38, 24), 2, QRect(1126, 20, 40, 24)},
        {"scale 3", QRect(4, 5, 7, 1), 3, QRect(3, 3, 9, 3)},
        {"left of the panel's origin", QRect(-3, 0, 4, 2), 2, QRect(-4, 0, 6, 2)},
    };
    for (const Case &c : cases) {
        const QRect covered = WaylandPanelOverlay::surfaceArea(c.area, c.scale);
        EXPECT_EQ(covered, c.covered) << c.name;
        EXPECT_TRUE(covered.contains(c.area)) << c.name;
    }
}
