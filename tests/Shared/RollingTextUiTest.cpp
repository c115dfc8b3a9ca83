#include "Rendering.h"
#include "Shared/RollingText.h"
#include "Shared/Typography.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Tall enough that a rolling digit is not clipped.
const QRectF line(10, 5, 120, 40);
const QFont font = Typography::systemFont(20, QFont::Bold);

QImage frame(const QString &from, const QString &to, double progress, RollingText::Direction direction, const QRectF &rect = line)
{
    QImage image(140, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    RollingText::draw(painter, rect, from, to, font, Qt::white, Qt::AlignLeft, progress, direction);
    return image;
}

// Where `image` is brighter than half white in `area`: early in a roll, the
// old character alone (the new one is still faint).
QRect brightBounds(const QImage &image, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

TEST(RollingText, TheChangedDigitLeavesTheWayTheCountGoes)
{
    const QString from = QStringLiteral("09:41");
    const QString to = QStringLiteral("09:42");
    const struct {
        const char *name;
        RollingText::Direction direction;
        // Where the old digit goes: up out of the line when counting up.
        bool oldDigitAbove;
    } rows[] = {
        {"counting up", RollingText::Direction::up, true},
        {"counting down", RollingText::Direction::down, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage before = frame(from, to, 0, row.direction);
        const QImage early = frame(from, to, 0.3, row.direction);
        const QImage after = frame(from, to, 1, row.direction);
        const QRect whole = line.toAlignedRect();
        EXPECT_TRUE(Rendering::changedCharactersRoll(before, early, after, whole));

        const QRect digit = Rendering::changedColumns(before, after, whole);
        const QRect old = brightBounds(early, digit);
        const QRect still = brightBounds(before, digit);
        ASSERT_FALSE(old.isEmpty());
        EXPECT_EQ(old.top() < still.top(), row.oldDigitAbove);
        EXPECT_EQ(old.bottom() > still.bottom(), !row.oldDigitAbove);

        // The unchanged characters stay where they are, at full strength.
        const QRect unchanged(whole.left(), whole.top(), digit.left() - whole.left(), whole.height());
        EXPECT_EQ(early.copy(unchanged), after.copy(unchanged));
    }
}

TEST(RollingText, ALineCutToItsWidthRollsAsAWhole)
{
    const QRectF narrow(10, 10, 40, 30);
    const QString from = QStringLiteral("1:59:59");
    const QString to = QStringLiteral("1:59:58");
    const QImage early = frame(from, to, 0.3, RollingText::Direction::up, narrow);
    const QImage after = frame(from, to, 1, RollingText::Direction::up, narrow);
    // The first character is the same in both, yet it moves with the rest.
    const QRect first(10, 10, 8, 30);
    EXPECT_NE(early.copy(first), after.copy(first));
}
