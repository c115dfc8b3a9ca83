#include "Platform/Linux/Wayland/MenuSurfacePlacement.h"

#include <gtest/gtest.h>

namespace {

// Two outputs side by side, 1920×1080 and 1280×1024, and one below them.
const QList<QRect> outputs{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024), QRect(0, 1080, 1920, 1080)};
const QSize menu(180, 140);

TEST(MenuSurfacePlacementTest, AMenuGoesWhereTheToolkitPlacedItOnTheOutputThatHoldsIt)
{
    struct Case {
        const char *name;
        QPoint topLeft;
        std::optional<qsizetype> output;
        QPoint margins;
    };
    const Case cases[] = {
        {"at the first output's corner", QPoint(0, 0), 0, QPoint(0, 0)},
        {"below a notch on the first output", QPoint(960, 20), 0, QPoint(960, 20)},
        {"on the output to the right, from its own corner", QPoint(2500, 12), 1, QPoint(580, 12)},
        {"on the output below", QPoint(100, 1200), 2, QPoint(100, 120)},
        // A submenu opened rightwards from the first output's right edge.
        {"across two outputs, by its top-left corner", QPoint(1850, 30), 0, QPoint(1850, 30)},
        {"off every output at its corner, where most of it shows", QPoint(-50, 1060), 2, QPoint(-50, -20)},
        {"off every output: the compositor chooses", QPoint(5000, 0), std::nullopt, QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        const MenuSurfacePlacement placement = MenuSurfacePlacement::forMenu(QRect(c.topLeft, menu), outputs);
        EXPECT_EQ(placement.output, c.output) << c.name;
        EXPECT_EQ(placement.margins, c.margins) << c.name;
        EXPECT_EQ(placement.size, menu) << c.name;
    }
    EXPECT_EQ(MenuSurfacePlacement::forMenu(QRect(QPoint(10, 10), menu), {}).output, std::nullopt) << "no outputs known";
}

} // namespace
