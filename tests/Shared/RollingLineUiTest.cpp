#include "Shared/RollingLine.h"
#include "Shared/Typography.h"
#include "Support/ManualScheduler.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double duration = 0.25;
const QRectF line(10, 5, 120, 40);
const QFont font = Typography::systemFont(20, QFont::Bold);

QImage picture(const std::function<void(QPainter &)> &draw)
{
    QImage image(140, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    draw(painter);
    return image;
}

QImage drawn(const RollingLine &rolling)
{
    return picture([&](QPainter &painter) { rolling.draw(painter, line, font, Qt::white, Qt::AlignLeft); });
}

// The text standing still, as it shows when no roll runs.
QImage still(const QString &text)
{
    return picture([&](QPainter &painter) { Typography::drawLine(painter, line, text, font, Qt::white, Qt::AlignLeft); });
}

} // namespace

// Only an animated change of the text rolls, with a repaint at each frame
// and the frame tick gone at its end; a change that changes nothing asks for
// nothing.
TEST(RollingLine, OnlyAnAnimatedChangeRolls)
{
    const struct {
        const char *name;
        QString text;
        RollingLine::Change change;
        bool changes;
        bool rolls;
    } rows[] = {
        {"a new text, animated", QStringLiteral("0:58"), RollingLine::Change::animated, true, true},
        {"a new text, immediate", QStringLiteral("0:58"), RollingLine::Change::immediate, true, false},
        {"the same text, animated", QStringLiteral("0:59"), RollingLine::Change::animated, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ManualScheduler scheduler;
        int repaints = 0;
        RollingLine rolling(scheduler, duration, RollingText::Direction::down, [&] { ++repaints; });
        ASSERT_TRUE(rolling.setText(QStringLiteral("0:59"), RollingLine::Change::immediate));
        repaints = 0;

        EXPECT_EQ(rolling.setText(row.text, row.change), row.changes);
        EXPECT_EQ(rolling.text(), row.text);
        EXPECT_EQ(repaints, row.changes ? 1 : 0);
        EXPECT_EQ(scheduler.pendingCount() > 0, row.rolls);
        EXPECT_EQ(drawn(rolling) != still(row.text), row.rolls) << "a roll starts from the old text";
        // Past the end: the frame tick comes at whole frames.
        scheduler.advance(2 * duration);
        EXPECT_EQ(repaints > 1, row.rolls);
        EXPECT_EQ(scheduler.pendingCount(), 0);
        EXPECT_EQ(drawn(rolling), still(row.text));
    }
}

// A text set at once while a roll runs ends the roll: the old frames would
// show a text that is gone.
TEST(RollingLine, AnImmediateChangeEndsARollUnderWay)
{
    ManualScheduler scheduler;
    RollingLine rolling(scheduler, duration, RollingText::Direction::up, [] {});
    ASSERT_TRUE(rolling.setText(QStringLiteral("14"), RollingLine::Change::immediate));
    ASSERT_TRUE(rolling.setText(QStringLiteral("13"), RollingLine::Change::animated));
    scheduler.advance(duration / 3);
    ASSERT_NE(drawn(rolling), still(QStringLiteral("13")));

    ASSERT_TRUE(rolling.setText(QStringLiteral("12"), RollingLine::Change::immediate));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(drawn(rolling), still(QStringLiteral("12")));
}
