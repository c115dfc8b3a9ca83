#include "Platform/Symbols.h"
#include "Settings/SettingsPageID.h"

#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>

TEST(Symbols, KnownNameGivesAnImageTintedInTheColour)
{
    const QColor orange(255, 159, 10);
    const QImage image = Symbols::image(QStringLiteral("timer"), 32, orange);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            ++drawn;
            EXPECT_EQ(pixel.rgb(), orange.rgb()) << "at " << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 32 * 32 / 10) << "the symbol covers part of its square";
}

TEST(Symbols, EveryNameTheAlertsUseHasAFile)
{
    for (const char *name : {"timer", "mic.fill", "mic.slash.fill", "checkmark.circle.fill", "speaker.wave.2.fill", "sun.max.fill",
                             "bolt.fill", "headphones", "moon.fill", "moon", "bell.fill"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Symbols::filePath(QString::fromLatin1(name)));
    }
}

TEST(Symbols, EverySettingsPageSymbolHasAFile)
{
    for (const SettingsPageID page : allCases<SettingsPageID>()) {
        SCOPED_TRACE(qPrintable(rawValue(page)));
        EXPECT_TRUE(Symbols::filePath(SettingsPages::symbol(page)));
    }
}

namespace {

// How much of the square the symbol covers, in opaque pixels.
int coverage(const QImage &image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 128;
    }
    return drawn;
}

} // namespace

// Symbols that stand for a level are as many pictures as levels, each
// covering more than the one below it: the battery strips tell 10 % from
// 30 %, the volume strip 50 % from 70 %.
TEST(Symbols, EachLevelOfALevelSymbolIsItsOwnPicture)
{
    const QList<QStringList> ladders{
        {"battery.0percent", "battery.25percent", "battery.50percent", "battery.75percent", "battery.100percent"},
        {"speaker.fill", "speaker.wave.1.fill", "speaker.wave.2.fill", "speaker.wave.3.fill"},
    };
    for (const QStringList &ladder : ladders) {
        for (qsizetype step = 1; step < ladder.size(); ++step) {
            SCOPED_TRACE(qPrintable(ladder[step - 1] + QStringLiteral(" < ") + ladder[step]));
            ASSERT_TRUE(Symbols::filePath(ladder[step]));
            const QImage lower = Symbols::image(ladder[step - 1], 64, Qt::white);
            const QImage higher = Symbols::image(ladder[step], 64, Qt::white);
            EXPECT_NE(Symbols::filePath(ladder[step - 1]), Symbols::filePath(ladder[step]));
            EXPECT_GT(coverage(higher), coverage(lower));
        }
    }
}

// The weather symbols keep their own colours (a yellow sun, blue rain) and
// the rest takes the foreground colour, over the same shape as the symbol in
// one colour; a symbol without colours of its own is the one-colour image.
TEST(Symbols, WeatherSymbolsHaveTheirOwnColours)
{
    const QColor yellow(255, 214, 10);
    const QColor blue(100, 210, 255);
    const QColor foreground(250, 250, 250);
    struct Case {
        const char *name;
        QList<QColor> colors;
    };
    const QList<Case> cases{
        {"sun.max.fill", {yellow}},
        {"cloud.sun.fill", {yellow, foreground}},
        {"cloud.rain.fill", {blue, foreground}},
        {"cloud.drizzle.fill", {blue, foreground}},
        {"cloud.heavyrain.fill", {blue, foreground}},
        {"cloud.bolt.rain.fill", {yellow, blue, foreground}},
        {"sunrise.fill", {yellow, foreground}},
        {"sunset.fill", {yellow, foreground}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = QString::fromLatin1(test.name);
        const QImage image = Symbols::multicolorImage(name, 128, foreground);
        ASSERT_FALSE(image.isNull());
        QHash<QRgb, int> opaque;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    ++opaque[image.pixel(x, y)];
            }
        }
        QList<QRgb> expected;
        for (const QColor &color : test.colors)
            expected.append(color.rgb());
        std::sort(expected.begin(), expected.end());
        QList<QRgb> found = opaque.keys();
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "every opaque pixel has one of the symbol's colours, and each colour is there";
        const int shape = coverage(Symbols::image(name, 128, foreground));
        EXPECT_NEAR(coverage(image), shape, shape / 100);
    }
    for (const char *name : {"cloud.fill", "moon.stars.fill", "timer", "no.such.symbol"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Symbols::multicolorImage(QString::fromLatin1(name), 32, foreground), Symbols::image(QString::fromLatin1(name), 32, foreground));
    }
}

// A name the table lacks (also by case) draws a generic symbol, not an
// empty square; without a size or a name there is no image.
TEST(Symbols, UnknownNameGivesTheGenericSymbol)
{
    EXPECT_FALSE(Symbols::filePath(QStringLiteral("no.such.symbol")));
    const QImage generic = Symbols::image(QStringLiteral("no.such.symbol"), 32, Qt::white);
    ASSERT_FALSE(generic.isNull());
    EXPECT_GT(coverage(generic), 32 * 32 / 10) << "the generic symbol is visible";
    EXPECT_EQ(Symbols::image(QStringLiteral("Timer"), 32, Qt::white), generic) << "names are case-sensitive";
    EXPECT_NE(Symbols::image(QStringLiteral("timer"), 32, Qt::white), generic);
    EXPECT_TRUE(Symbols::image(QStringLiteral("timer"), 0, Qt::white).isNull());
    EXPECT_TRUE(Symbols::image(QStringLiteral("no.such.symbol"), 0, Qt::white).isNull());
    EXPECT_TRUE(Symbols::image(QString(), 32, Qt::white).isNull());
}

// Views draw their symbols at every paint: each image is drawn from its file
// once and handed out again, for the same name, size, colour and kind only.
TEST(Symbols, AnImageIsDrawnOnceAndKeptForItsNameSizeAndColour)
{
    const QString name = QStringLiteral("play.fill");
    const QImage first = Symbols::image(name, 20, Qt::white);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(Symbols::image(name, 20, QColor(Qt::white)).cacheKey(), first.cacheKey()) << "the same image, not drawn again";

    struct Row {
        const char *name;
        QImage image;
    };
    const Row others[] = {
        {"another symbol", Symbols::image(QStringLiteral("pause.fill"), 20, Qt::white)},
        {"another size", Symbols::image(name, 21, Qt::white)},
        {"another colour", Symbols::image(name, 20, Qt::red)},
        {"another opacity", Symbols::image(name, 20, QColor(255, 255, 255, 128))},
    };
    for (const Row &row : others) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.image.isNull());
        EXPECT_NE(row.image, first);
    }
    // The sun in its own colours is not the tinted one of the same name,
    // size and colour.
    EXPECT_NE(Symbols::multicolorImage(QStringLiteral("sun.max.fill"), 20, Qt::white), Symbols::image(QStringLiteral("sun.max.fill"), 20, Qt::white));
}
