// What the lock-screen player's progress repaints while a song plays: the
// end of the fill as it grows and each time text as it changes, and never a
// pixel that changed outside what it repaints.

#include "LockScreen/ProgressRow.h"
#include "LockScreen/ScrubBar.h"
#include "NowPlaying/NowPlayingModel.h"
#include "Platform/Fake/FakePlatform.h"
#include "Rendering.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QTest>
#include <QJsonObject>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The pixels of `before` and `after` (same size) that differ.
QRegion changedPixels(const QImage &before, const QImage &after)
{
    QRegion changed;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                changed += QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// What a view of a scene repaints: the regions of its viewport's paint
// events.
class Repaints : public QObject {
public:
    explicit Repaints(QGraphicsScene &scene)
        : m_view(&scene)
    {
        m_view.setFrameShape(QFrame::NoFrame);
        m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_view.resize(scene.sceneRect().size().toSize());
        m_view.viewport()->installEventFilter(this);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_region = QRegion();
    }
    // Waits (bounded) for a repaint and takes what was repainted.
    QRegion take()
    {
        // Nothing repainted in time: an empty region.
        if (!QTest::qWaitFor([this] { return !m_region.isEmpty(); }, 2000))
            return QRegion();
        return std::exchange(m_region, QRegion());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QGraphicsView m_view;
    QRegion m_region;
};

TEST(ScrubBarRepaint, AChangeOfFillRepaintsWhereTheBarChanged)
{
    FakePlatform platform;
    QGraphicsScene scene(QRectF(0, 0, 320, ScrubBar::height));
    auto *bar = new ScrubBar(platform.scheduler);
    scene.addItem(bar);
    bar->setWidth(320);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        double from;
        double to;
        // The widest repaint for the change; 0 for none.
        double widest;
    };
    const Row rows[] = {
        {"a tick of a long song", 0.5, 0.5025, ScrubBar::capsuleHeight + 2 + 2},
        {"a seek back", 0.6, 0.3, 0.3 * 320 + ScrubBar::capsuleHeight + 2},
        {"the first pixels, rounder than thick", 0, 0.01, 0.01 * 320 + 2},
        {"a fill just thicker than its height", 0.01, 0.03, 0.03 * 320 + 2},
        {"to the end", 0.99, 1, 0.01 * 320 + ScrubBar::capsuleHeight + 2},
        {"not a number to a fill", nan, 0.2, 0.2 * 320 + 2},
        {"no change", 0.3, 0.3, 0},
        {"beyond the end, drawn alike", 1.5, 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        bar->setFraction(row.from);
        const QImage before = Rendering::renderOnTransparent(scene, scene.sceneRect());
        const QRectF announced = bar->fillChange(row.from, row.to);
        bar->setFraction(row.to);
        const QImage after = Rendering::renderOnTransparent(scene, scene.sceneRect());
        const QRegion changed = changedPixels(before, after);
        EXPECT_TRUE(QRegion(announced.toAlignedRect()).intersected(changed) == changed) << "every changed pixel is repainted";
        if (row.widest == 0) {
            EXPECT_TRUE(announced.isEmpty());
            EXPECT_TRUE(changed.isEmpty());
        } else {
            EXPECT_FALSE(changed.isEmpty());
            EXPECT_LE(announced.width(), row.widest);
        }
    }
}

class ProgressRowRepaint : public ::testing::Test {
protected:
    ProgressRowRepaint()
    {
        nowPlaying.handle(QJsonObject{{"type", "state"}, {"playing", 1}, {"title", "Canção"}, {"duration", 600}, {"elapsed", 98.6}, {"rate", 1}});
        row = new ProgressRow(nowPlaying, platform.scheduler);
        scene.addItem(row);
        row->setWidth(320);
    }

    QImage render() { return Rendering::renderOnTransparent(scene, scene.sceneRect()); }

    FakePlatform platform;
    NowPlayingModel nowPlaying{platform.scheduler, platform.workspace, platform.windowServer};
    QGraphicsScene scene{QRectF(0, 0, 320, ProgressRow::height())};
    ProgressRow *row = nullptr;
};

TEST_F(ProgressRowRepaint, TicksAtEachChangeOfTheTimesRepaintWhatChangedAndNothingInBetween)
{
    Repaints repaints(scene);
    // Qt repaints an item whole at its first repaints in a view after a
    // change of its geometry: a second of ticks lets that pass.
    platform.scheduler.advance(1);
    ASSERT_EQ(row->content().elapsedText, QStringLiteral("1:39"));
    repaints.take();
    const QImage start = render();

    // 99.6 s to 100.1 s: at 100 s the fill grows and both times change,
    // each where it is drawn.
    platform.scheduler.advance(0.5);
    ASSERT_EQ(row->content().elapsedText, QStringLiteral("1:40"));
    QRegion repainted = repaints.take();
    const QImage second = render();
    EXPECT_TRUE(repainted.intersected(changedPixels(start, second)) == changedPixels(start, second)) << "every changed pixel is repainted";
    EXPECT_FALSE(repainted.contains(QPoint(4, int(ScrubBar::height / 2)))) << "the fill's start stays";
    EXPECT_FALSE(repainted.contains(row->timesRect().center().toPoint())) << "the room between the times stays";

    // 100.1 s to 100.9 s: no time changes, and nothing is read or drawn;
    // a repaint of a marker between the times shows that nothing else came.
    platform.scheduler.advance(0.8);
    const QPointF marker = row->timesRect().center();
    scene.update(QRectF(marker, QSizeF(1, 1)));
    repainted = repaints.take();
    EXPECT_TRUE(QRectF(marker - QPointF(4, 4), QSizeF(9, 9)).toAlignedRect().contains(repainted.boundingRect())) << "the marker alone";
    EXPECT_EQ(row->content().elapsedText, QStringLiteral("1:40"));
    EXPECT_NEAR(row->content().fraction, 100.0 / 600, 1e-5) << "the bar as read just past 100 s";
    EXPECT_TRUE(row->isTicking());
}

TEST_F(ProgressRowRepaint, TimeAreasHoldTheWiderTextAtTheirSide)
{
    const QRectF times = row->timesRect();
    const QRectF left = row->timeArea(Qt::AlignLeft, QStringLiteral("9:59"), QStringLiteral("10:00"));
    const QRectF right = row->timeArea(Qt::AlignRight, QStringLiteral("-1:00"), QStringLiteral("-0:59"));
    EXPECT_EQ(left.left(), times.left());
    EXPECT_EQ(right.right(), times.right());
    EXPECT_GT(left.width(), row->timeArea(Qt::AlignLeft, QStringLiteral("9:59"), QStringLiteral("9:58")).width()) << "the longer text counts";
    EXPECT_LT(left.right(), right.left());
    EXPECT_EQ(left.top(), times.top());
    EXPECT_EQ(left.height(), times.height());
}

} // namespace
