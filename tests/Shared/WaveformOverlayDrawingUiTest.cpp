#include "OverlayPanelTest.h"
#include "Shared/WaveformView.h"

#include <algorithm>
#include <functional>

namespace {

const QColor tint(40, 120, 255);
// An eighth of a pixel off in height changes an edge's coverage by at most
// a sixteenth.
constexpr int tolerance = 18;

// A playing waveform on the card. The view stands off the pixel grid, as a
// laid-out view may.
class WaveformOverlayDrawingUi : public OverlayPanelTest {
protected:
    void SetUp() override
    {
        OverlayPanelTest::SetUp();
        view->setPos(10.3, 5);
        view->setSize(QSizeF(18, 12));
        view->update(true, WaveformView::colors(WaveformStyle::gradient, tint));
    }
    ::testing::AssertionResult showsTheScenesDrawing() { return OverlayPanelTest::showsTheScenesDrawing(tolerance); }

    WaveformView *view = new WaveformView(scheduler, card);
};

} // namespace

TEST_F(WaveformOverlayDrawingUi, AStillViewsFramesArePutFromPicturesMadeOnce)
{
    frames(2);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlay().area, QRect(10, 5, 19, 12));
    // Beneath the bars: the card alone.
    EXPECT_EQ(overlay().background.size(), QSize(19, 12));
    EXPECT_TRUE(isCard(overlay().background));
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

    // New colours make new pictures.
    view->update(true, WaveformView::colors(WaveformStyle::colored, tint));
    frames(2);
    EXPECT_TRUE(showsTheScenesDrawing());
}

TEST_F(WaveformOverlayDrawingUi, WhileTheViewMovesTheSceneDrawsIt)
{
    struct Case {
        const char *name;
        std::function<void(QGraphicsRectItem &card)> change;
        // Whether the overlay takes the frames again once the view stands
        // still.
        bool overlayAfter;
        // A clip shows only in the scene's paint of the view, which comes
        // after the frame's puts: its overlay hides a frame later.
        int framesToHandBack = 1;
    };
    const Case cases[] = {
        {"moved", [](QGraphicsRectItem &card) { card.setPos(7.5, 2); }, true},
        {"faded and held", [](QGraphicsRectItem &card) { card.setOpacity(0.5); }, true},
        {"scaled", [](QGraphicsRectItem &card) { card.setScale(1.5); }, false},
        {"clipped by its card",
         [](QGraphicsRectItem &card) {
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
        card->setRect(0, 0, 200, 40);
        card->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
        view->update(true, WaveformView::colors(WaveformStyle::gradient, tint));
        frames(3);
        ASSERT_TRUE(overlayShown());
        row.change(*card);
        frames(row.framesToHandBack);
        EXPECT_FALSE(overlayShown()) << "the frame of the change";
        frames(3);
        EXPECT_EQ(overlayShown(), row.overlayAfter);
        if (row.overlayAfter) {
            EXPECT_TRUE(showsTheScenesDrawing());
        }
    }
}

// A holder that clips its children and gets its size only after the view's
// first frames (the notch's silhouette as the app starts): the view has not
// moved, and once the clip no longer cuts it its frames go through the
// overlay.
TEST_F(WaveformOverlayDrawingUi, AClipThatEndsWhileTheViewStandsStillHandsTheFramesToTheOverlay)
{
    card->setRect(0, 0, 0, 0);
    card->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    frames(3);
    EXPECT_FALSE(overlayShown()) << "cut by the clip";
    card->setRect(0, 0, 200, 40);
    frames(3);
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(showsTheScenesDrawing());
}

TEST_F(WaveformOverlayDrawingUi, APaintBeneathTheBarsIsTakenIntoThePictures)
{
    frames(3);
    ASSERT_TRUE(overlayShown());
    card->setBrush(QColor(90, 20, 20));
    frames(2);
    EXPECT_EQ(overlay().background.pixelColor(0, 0), QColor(90, 20, 20));
    EXPECT_TRUE(showsTheScenesDrawing());
}

TEST_F(WaveformOverlayDrawingUi, TheSinksLastFrameAndAHiddenViewAreTheScenes)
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

TEST_F(WaveformOverlayDrawingUi, WithoutAnOverlayTheSceneDrawsEveryFrame)
{
    windowServer.offersOverlays = false;
    const quint64 before = view->frameCount();
    frames(10);
    EXPECT_EQ(view->frameCount() - before, 10U);
    EXPECT_TRUE(windowServer.overlays.empty());
}

// An overlay the window system cannot show where the view stands leaves
// every frame to the scene, rather than the bars freezing.
TEST_F(WaveformOverlayDrawingUi, AnOverlayThatDoesNotShowLeavesTheFramesToTheScene)
{
    windowServer.overlaysShow = false;
    int repaints = 0;
    QObject::connect(&scene, &QGraphicsScene::changed, [&](const QList<QRectF> &rects) {
        repaints += std::any_of(rects.begin(), rects.end(), [&](const QRectF &rect) { return rect.intersects(view->sceneBoundingRect()); });
    });
    frames(10);
    ASSERT_FALSE(windowServer.overlays.empty()) << "an overlay was asked for";
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(overlay().flushes, 0);
    EXPECT_GE(repaints, 9);
}

// The overlay comes from the one panel that shows the view's scene: another
// panel's once the view moves to that panel's scene, none while two panels
// show the scene (each would need an overlay of its own), that panel's again
// once one of them goes.
TEST_F(WaveformOverlayDrawingUi, TheOverlayIsThatOfThePanelShowingTheView)
{
    frames(3);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(windowServer.overlays.back().first, panel.windowHandle());

    QGraphicsScene otherScene;
    Panel other(QRect(0, 60, 200, 40), &otherScene, windowServer, QBindable<bool>(&hasCompositor), Panel::Input::none);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    view->setParentItem(nullptr);
    otherScene.addItem(view);
    EXPECT_FALSE(windowServer.overlays.front().second->shown) << "the first panel's overlay hides as the view leaves";
    frames(3);
    ASSERT_EQ(windowServer.overlays.size(), 2U);
    EXPECT_EQ(windowServer.overlays.back().first, other.windowHandle());
    EXPECT_TRUE(overlayShown());

    const quint64 before = view->frameCount();
    {
        Panel second(QRect(0, 120, 200, 40), &otherScene, windowServer, QBindable<bool>(&hasCompositor), Panel::Input::none);
        second.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        frames(3);
        EXPECT_FALSE(overlayShown()) << "shown by two panels";
        EXPECT_EQ(windowServer.overlays.size(), 2U);
    }
    EXPECT_EQ(view->frameCount() - before, 3U);
    frames(3);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(windowServer.overlays.back().first, other.windowHandle());
    // Back on the card: the scene drawn beneath is the card's.
    otherScene.removeItem(view);
    view->setParentItem(card);
    frames(3);
    EXPECT_EQ(windowServer.overlays.back().first, panel.windowHandle());
    EXPECT_TRUE(showsTheScenesDrawing());
}
