#include "Shared/ApplicationIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

// The icon as windows and launchers take it: pixmaps of any size, sharp at
// a higher pixel ratio, clear around the rounded square.
TEST(ApplicationIconUi, GivesPixmapsOfTheMarkAtEverySize)
{
    const QIcon icon = ApplicationIcon::icon();
    ASSERT_FALSE(icon.isNull());
    const struct {
        int size;
        double pixelRatio;
    } cases[] = {{32, 1}, {48, 2}, {256, 1}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.size * test.pixelRatio);
        const QPixmap pixmap = icon.pixmap(QSize(test.size, test.size), test.pixelRatio);
        const int pixels = int(test.size * test.pixelRatio);
        ASSERT_EQ(pixmap.size(), QSize(pixels, pixels));
        const QImage image = pixmap.toImage();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner stays clear";
        const QColor body = image.pixelColor(pixels / 2, pixels * 3 / 4);
        EXPECT_EQ(body.alpha(), 255);
        EXPECT_LT(body.red(), 80);
        if (pixels >= 96) {
            // The mint line in the notch.
            const QColor line = image.pixelColor(pixels / 2, pixels / 8);
            EXPECT_GT(line.green(), 150);
            EXPECT_LT(line.red(), 120);
        }
    }
}
