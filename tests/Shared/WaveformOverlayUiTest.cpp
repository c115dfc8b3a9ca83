#include "Platform/Fake/FakeWindowServer.h"
#include "Shared/Panel.h"
#include "Shared/WaveformOverlay.h"
#include "Shared/WaveformView.h"
#include "Support/ManualScheduler.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QColor tint(40, 120, 255);

// A playing waveform on a dark card in a panel whose window server offers
// overlays. The view stands off the pixel grid, as a laid-out view may.
class WaveformOverlayUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        windowServer.offersOverlays = true;
        card->setBrush(QColor(30, 30, 36));
        card->setPen(Qt::NoPen);
        scene.addItem(card);
        view->setPos(10.3, 5);
        view->setSize(QSizeF(18, 12));
        view->update(true, WaveformView::colors(WaveformStyle::gradient, tint));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // Frames of the animation, with the paints they cause.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            scheduler.advance(1 / Scheduler::framesPerSecond);
            // The scene's repaint and the window's paint are posted.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
        }
    }
    const FakePanelOverlay::State &overlay() const { return *windowServer.overlays.back().second; }
    bool overlayShown() const { return !windowServer.overlays.empty() && overlay().shown; }

    // What the scene itself draws in `area` of the window (the view's own
    // paint included), as the overlay's pictures must show it.
    QImage sceneDrawing(const QRect &area)
    {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(panel.renderHints());
        scene.render(&painter, QRectF(image.rect()), QRectF(area));
        return image;
    }
    // The largest difference of a channel between the two pictures.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                    std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        return largest;
    }
    // The overlay shows what the scene would draw: the bars at the heights
    // of now, over the card.
    ::testing::AssertionResult showsTheScenesDrawing()
    {
        if (!overlayShown())
            return ::testing::AssertionFailure() << "the overlay is not shown";
        const QImage shown = overlay().picture();
        const QImage drawn = sceneDrawing(overlay().area);
        if (shown.size() != drawn.size())
            return ::testing::AssertionFailure() << "sizes differ";
        // An eighth of a pixel off in height changes an edge's coverage by
        // at most a sixteenth.
        if (const int difference = largestDifference(shown, drawn); difference > 18)
            return ::testing::AssertionFailure() << "differs by " << difference;
        if (shown == overlay().background)
            return ::testing::AssertionFailure() << "no bars";
        return ::testing::AssertionSuccess();
    }

    ManualScheduler scheduler;
    FakeWindowServer windowServer;
    QProperty<bool> hasCompositor{true};
    QGraphicsScene scene;
    QGraphicsRectItem *card = new QGraphicsRectItem(0, 0, 60, 30);
    WaveformView *view = new WaveformView(scheduler, card);
    Panel panel{QRect(0, 0, 60, 30), &scene, windowServer, QBindable<bool>(&hasCompositor), Panel::Input::none};
};

} // namespace

TEST_F(WaveformOverlayUi, AStillViewsFramesArePutFromPicturesMadeOnce)
{
    frames(2);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlay().area, QRect(10, 5, 19, 12));
    // Beneath the bars: the card alone.
    const QImage &background = overlay().background;
    ASSERT_EQ(background.size(), QSize(19, 12));
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x)
            ASSERT_EQ(background.pixelColor(x, y), QColor(30, 30, 36)) << x << ", " << y;
    }
    for (int frame = 0; frame < 90; ++frame) {
        frames(1);
        ASSERT_TRUE(showsTheScenesDrawing()) << "frame " << frame;
        // One picture a bar, left to right, each in its own columns.
        ASSERT_EQ(overlay().lastFrame.size(), size_t(WaveformView::barCount));
        for (int bar = 1; bar < WaveformView::barCount; ++bar)
            EXPECT_GT(overlay().lastFrame[bar].second.x(), overlay().lastFrame[bar - 1].second.x());
    }
    // A height seen before is put from the picture made then.
    EXPECT_EQ(overlay().picturesMade, int(overlay().pictures.size()));
    EXPECT_EQ(windowServer.overlays.size(), 1U);
}

TEST_F(WaveformOverlayUi, WhileTheViewMovesTheSceneDrawsIt)
{
    struct Case {
        const char *name;
        std::function<void(QGraphicsRectItem &card, WaveformView &view)> change;
        // Whether the overlay takes the frames again once the view stands
        // still.
        bool overlayAfter;
        // A clip shows only in the scene's paint of the view, which comes
        // after the frame's puts: its overlay hides a frame later.
        int framesToHandBack = 1;
    };
    const Case cases[] = {
        {"moved", [](QGraphicsRectItem &card, WaveformView &) { card.setPos(7.5, 2); }, true},
        {"faded and held", [](QGraphicsRectItem &card, WaveformView &) { card.setOpacity(0.5); }, true},
        {"coloured again", [](QGraphicsRectItem &, WaveformView &view) { view.update(true, WaveformView::colors(WaveformStyle::colored, tint)); },
         true},
        {"scaled", [](QGraphicsRectItem &card, WaveformView &) { card.setScale(1.5); }, false},
        {"clipped by its card",
         [](QGraphicsRectItem &card, WaveformView &) {
             card.setRect(0, 0, 20, 30);
             card.setFlag(QGraphicsItem::ItemClipsChildrenToShape);
         },
         false, 2},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        card->setPos(0, 0);
        card->setOpacity(1);
        card->setScale(1);
        card->setRect(0, 0, 60, 30);
        card->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
        view->update(true, WaveformView::colors(WaveformStyle::gradient, tint));
        frames(3);
        ASSERT_TRUE(overlayShown());
        row.change(*card, *view);
        frames(row.framesToHandBack);
        EXPECT_FALSE(overlayShown()) << "the frame of the change";
        frames(3);
        EXPECT_EQ(overlayShown(), row.overlayAfter);
        if (row.overlayAfter) {
            EXPECT_TRUE(showsTheScenesDrawing());
        }
    }
}

TEST_F(WaveformOverlayUi, APaintBeneathTheBarsIsTakenIntoThePictures)
{
    frames(3);
    ASSERT_TRUE(overlayShown());
    card->setBrush(QColor(90, 20, 20));
    frames(2);
    EXPECT_EQ(overlay().background.pixelColor(0, 0), QColor(90, 20, 20));
    EXPECT_TRUE(showsTheScenesDrawing());
}

TEST_F(WaveformOverlayUi, TheSinksLastFrameAndAHiddenViewAreTheScenes)
{
    frames(3);
    ASSERT_TRUE(overlayShown());
    view->update(false, view->colors());
    frames(int(WaveformView::stopDuration * Scheduler::framesPerSecond) + 2);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FALSE(overlayShown()) << "the dots rest in the scene";

    view->update(true, view->colors());
    frames(3);
    ASSERT_TRUE(overlayShown());
    card->setVisible(false);
    EXPECT_FALSE(overlayShown());
}

TEST_F(WaveformOverlayUi, WithoutAnOverlayTheSceneDrawsEveryFrame)
{
    windowServer.offersOverlays = false;
    const quint64 before = view->frameCount();
    frames(10);
    EXPECT_EQ(view->frameCount() - before, 10U);
    EXPECT_TRUE(windowServer.overlays.empty());
}
