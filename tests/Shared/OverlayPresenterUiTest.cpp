#include "OverlayPanelTest.h"
#include "Shared/FrameClock.h"
#include "Shared/MarqueeText.h"
#include "Shared/WaveformView.h"

#include <QGraphicsBlurEffect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace {

// A playing waveform and a gliding title on the card, the card in a holder
// as the notch's content sits in its container: both items draw their frames
// through overlays while they stand still.
class OverlayPresenterUi : public OverlayPanelTest {
protected:
    void SetUp() override
    {
        OverlayPanelTest::SetUp();
        holder->setPen(Qt::NoPen);
        scene.addItem(holder);
        card->setParentItem(holder);
        waveform->setPos(160.3, 14);
        waveform->setSize(QSizeF(18, 12));
        waveform->update(true, WaveformView::colors(WaveformStyle::gradient, QColor(40, 120, 255)));
        marquee->setPos(20.3, 10);
        marquee->setSize(QSizeF(120, 16));
        marquee->setContent({MarqueeText::Run{QStringLiteral("Uma canção de título longo o bastante para rolar"),
                                              QFont(QStringLiteral("DejaVu Sans"), 10), Qt::white}},
                            QStringLiteral("/t/1"));
        // Until the pause before the glide has passed.
        frames(int(MarqueeText::pauseDuration * Scheduler::framesPerSecond) + 3);
        ASSERT_TRUE(marquee->isTicking());
        ASSERT_EQ(windowServer.overlays.size(), 2U);
    }
    // The overlay that shows `item`'s frames.
    const FakePanelOverlay::State &overlayOf(const QGraphicsItem &item) const
    {
        for (const auto &[window, state] : windowServer.overlays) {
            if (QRectF(state->area).intersects(item.sceneBoundingRect()))
                return *state;
        }
        throw std::logic_error("no overlay at the item");
    }
    bool anyOverlayShown() const
    {
        return std::any_of(windowServer.overlays.begin(), windowServer.overlays.end(), [](const auto &entry) { return entry.second->shown; });
    }
    // What the window shows around the items (its last paint, the shown
    // overlays over it) is what the scene draws now, blur included, within
    // `tolerance` a channel, and each item shows in it. The window's capture
    // has no alpha: both are compared without.
    ::testing::AssertionResult showsWhatTheSceneDraws(int tolerance)
    {
        const QRect area = (waveform->sceneBoundingRect() | marquee->sceneBoundingRect()).toAlignedRect().adjusted(-4, -4, 4, 4);
        const QImage shown = seen().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = sceneDrawing(panel.viewport()->rect()).convertToFormat(QImage::Format_RGB32);
        if (const int difference = largestDifference(shown.copy(area), drawn.copy(area)); difference > tolerance)
            return ::testing::AssertionFailure() << "differs by " << difference;
        for (const QGraphicsItem *item : std::initializer_list<const QGraphicsItem *>{waveform, marquee}) {
            const QImage part = shown.copy(item->sceneBoundingRect().toAlignedRect());
            QImage bare(part.size(), part.format());
            bare.fill(cardColor);
            if (largestDifference(part, bare) < 24)
                return ::testing::AssertionFailure() << "an item does not show";
        }
        return ::testing::AssertionSuccess();
    }

    QGraphicsRectItem *holder = new QGraphicsRectItem(0, 0, 200, 40);
    WaveformView *waveform = new WaveformView(scheduler, card);
    MarqueeText *marquee = new MarqueeText(scheduler, Qt::AlignLeft, card);
};

} // namespace

// An effect (the content's blur while the panel grows, a shadow) applies only
// to what the scene draws: while one is on an item or on anything that holds
// it, the scene draws the item's every frame through the effect and the
// overlay stays hidden; once the effect ends the overlay takes the frames
// again.
TEST_F(OverlayPresenterUi, UnderAnEffectTheSceneDrawsTheItems)
{
    struct Case {
        const char *name;
        std::function<std::vector<QGraphicsItem *>()> bearers;
    };
    const Case cases[] = {
        {"on the holder of their card", [&] { return std::vector<QGraphicsItem *>{holder}; }},
        {"on their card", [&] { return std::vector<QGraphicsItem *>{card}; }},
        {"on each item", [&] { return std::vector<QGraphicsItem *>{waveform, marquee}; }},
    };
    // The same scene drawn by the window and by a render: the blur rounds a
    // little differently.
    constexpr int tolerance = 4;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        frames(3);
        ASSERT_TRUE(overlayOf(*waveform).shown);
        ASSERT_TRUE(overlayOf(*marquee).shown);

        std::vector<QGraphicsBlurEffect *> effects;
        for (QGraphicsItem *bearer : row.bearers()) {
            auto *blur = new QGraphicsBlurEffect;
            blur->setBlurRadius(6);
            bearer->setGraphicsEffect(blur);
            effects.push_back(blur);
        }
        // The scene's paint through the effect, before any frame.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        EXPECT_FALSE(anyOverlayShown()) << "hidden at the scene's paint";
        EXPECT_TRUE(showsWhatTheSceneDraws(tolerance));
        for (int frame = 0; frame < 10; ++frame) {
            frames(1);
            ASSERT_FALSE(anyOverlayShown()) << "frame " << frame;
            ASSERT_TRUE(showsWhatTheSceneDraws(tolerance)) << "frame " << frame;
        }

        for (QGraphicsBlurEffect *effect : effects)
            effect->setEnabled(false);
        frames(3);
        // An eighth of a pixel off in a bar's height changes an edge's
        // coverage by at most a sixteenth; the text stands on whole pixels.
        ASSERT_TRUE(nextFrameOf(overlayOf(*waveform)));
        EXPECT_TRUE(showsTheScenesDrawing(18, overlayOf(*waveform)));
        ASSERT_TRUE(nextFrameOf(overlayOf(*marquee)));
        EXPECT_TRUE(showsTheScenesDrawing(0, overlayOf(*marquee)));
        for (QGraphicsItem *bearer : row.bearers())
            bearer->setGraphicsEffect(nullptr);
    }
}

namespace {

// The same items over overlays that keep a second of frames ahead, as the
// window system's own queues do: a tick draws the frames to come, each for
// its time, and the panel's clock wakes again only when they run low or the
// items change.
class FramesAheadUi : public OverlayPresenterUi {
protected:
    void SetUp() override
    {
        windowServer.overlayFramesAhead = int(Scheduler::framesPerSecond);
        OverlayPresenterUi::SetUp();
    }
    // Once the frames drawn again for paints of the scene beneath the items
    // have come, the first frame kept for `after` or later shows, at its
    // time (the clock taken there, without a tick), what the scene draws
    // then.
    ::testing::AssertionResult keptFrameShowsTheScene(const FakePanelOverlay::State &state, MonotonicTime after, int tolerance)
    {
        for (int frame = 0; frame < 5; ++frame) {
            const int flushes = state.flushes;
            frames(1);
            if (state.flushes == flushes)
                break;
        }
        after = std::max(after, scheduler.monotonicNow());
        const auto kept = std::find_if(state.keptFrames.begin(), state.keptFrames.end(),
                                       [after](const FakePanelOverlay::State::Frame &frame) { return frame.at >= after; });
        if (kept == state.keptFrames.end())
            return ::testing::AssertionFailure() << "no frame kept for the moment";
        const MonotonicTime moment = kept->at;
        // Whole milliseconds: the scheduler rounds a delay up.
        scheduler.advance((double(scheduler.monotonicNow().msecsTo(moment)) - 0.5) / 1000);
        const int difference = largestDifference(state.pictureAt(moment), sceneDrawing(state.area));
        if (difference > tolerance)
            return ::testing::AssertionFailure() << "differs by " << difference;
        return ::testing::AssertionSuccess();
    }
    // Frame by frame for `seconds`: how many frames saw an overlay handed
    // something (a pass of the clock that drew).
    int passesWithinSeconds(double seconds)
    {
        int passes = 0;
        for (int frame = 0; frame < int(seconds * Scheduler::framesPerSecond); ++frame) {
            const int before = overlayOf(*waveform).flushes + overlayOf(*marquee).flushes;
            frames(1);
            if (overlayOf(*waveform).flushes + overlayOf(*marquee).flushes != before)
                ++passes;
        }
        return passes;
    }
};

} // namespace

TEST_F(FramesAheadUi, BothItemsDrawASecondAheadInOnePassThatComesAboutOnceASecond)
{
    frames(3);
    ASSERT_TRUE(overlayOf(*waveform).shown);
    ASSERT_TRUE(overlayOf(*marquee).shown);
    // Frame by frame the clock would hand over 180 times in 3 s.
    const int passes = passesWithinSeconds(3);
    EXPECT_GE(passes, 3);
    EXPECT_LE(passes, 5);
    // The two overlays are handed their frames in the same passes.
    const int waveformFlushes = overlayOf(*waveform).flushes;
    const int marqueeFlushes = overlayOf(*marquee).flushes;
    const int laterPasses = passesWithinSeconds(2);
    EXPECT_EQ(laterPasses, overlayOf(*waveform).flushes - waveformFlushes);
    EXPECT_EQ(overlayOf(*waveform).flushes - waveformFlushes, overlayOf(*marquee).flushes - marqueeFlushes);

    // Frames kept show, at their times, what the scene draws then.
    for (const int milliseconds : {20, 250, 500, 700}) {
        const MonotonicTime moment = scheduler.monotonicNow().addMSecs(milliseconds);
        EXPECT_TRUE(keptFrameShowsTheScene(overlayOf(*waveform), moment, 18)) << milliseconds << " ms";
        EXPECT_TRUE(keptFrameShowsTheScene(overlayOf(*marquee), scheduler.monotonicNow(), 0)) << milliseconds << " ms";
    }
}

TEST_F(FramesAheadUi, AGlideIsHandedOverASecondAtATimeToItsEnd)
{
    const FakePanelOverlay::State &overlay = overlayOf(*marquee);
    const int flushes = overlay.flushes;
    // The rest of the glide, frame by frame, up to the pause after it.
    int glideFrames = 0;
    const int longest = int((MarqueeText::period(marquee->textWidth()) + 1) * Scheduler::framesPerSecond);
    while (marquee->isTicking() && glideFrames < longest) {
        frames(1);
        ++glideFrames;
    }
    ASSERT_FALSE(marquee->isTicking()) << "no pause after the glide";
    // A pass a quarter of a second before each second of frames runs out,
    // and one at the glide's end; none at every frame of its last quarter
    // of a second.
    const double seconds = glideFrames / Scheduler::framesPerSecond;
    EXPECT_LE(overlay.flushes - flushes, int(std::ceil(seconds / (1 - FrameClock::refillMargin))) + 1);
}

TEST_F(FramesAheadUi, APauseReplacesTheFramesAheadWithTheSinkFromTheBarsPresentHeights)
{
    frames(3);
    scheduler.advance(0.3);
    const FakePanelOverlay::State &overlay = overlayOf(*waveform);
    ASSERT_TRUE(overlay.frameAt(scheduler.monotonicNow().addMSecs(500))) << "frames kept half a second ahead";
    const int flushes = overlay.flushes;

    waveform->update(false, waveform->colors());
    frames(1);
    ASSERT_GT(overlay.flushes, flushes) << "drawn again at the next frame";
    // No bounce kept beyond the sink: the last frame kept is its end.
    const MonotonicTime now = scheduler.monotonicNow();
    const MonotonicTime sinkEnd = now.addMSecs(Scheduler::millisecondsFor(WaveformView::stopDuration));
    ASSERT_FALSE(overlay.keptFrames.empty());
    EXPECT_LE(overlay.keptFrames.back().at, sinkEnd);
    EXPECT_TRUE(keptFrameShowsTheScene(overlay, now.addMSecs(100), 18));

    // At rest the scene draws the dots and the overlay goes; the rest of
    // the sink went over in the pass before (the render compared with
    // above painted the scene over the item, whose frames are drawn again
    // once).
    frames(1);
    const int sinkFlushes = overlay.flushes;
    frames(int(WaveformView::stopDuration * Scheduler::framesPerSecond) + 2);
    EXPECT_EQ(overlay.flushes, sinkFlushes);
    EXPECT_FALSE(overlay.shown);
    EXPECT_FALSE(waveform->isAnimating());
}

TEST_F(FramesAheadUi, AMoveOfWhatHoldsTheItemsHandsThemToTheSceneAtTheNextFrame)
{
    frames(3);
    ASSERT_TRUE(anyOverlayShown());
    holder->setPos(3, 1);
    frames(1);
    EXPECT_FALSE(anyOverlayShown());
    EXPECT_TRUE(showsWhatTheSceneDraws(0));
    // Standing still at the new place, through the overlays again.
    frames(3);
    EXPECT_TRUE(overlayOf(*waveform).shown);
    EXPECT_TRUE(overlayOf(*marquee).shown);
    EXPECT_EQ(overlayOf(*waveform).area.topLeft(), (waveform->scenePos() * panel.devicePixelRatioF()).toPoint());

    // A panel that cannot be seen draws nothing ahead; shown again, at once.
    const int flushes = overlayOf(*waveform).flushes;
    panel.hide();
    frames(120);
    EXPECT_EQ(overlayOf(*waveform).flushes, flushes);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    frames(3);
    EXPECT_TRUE(overlayOf(*waveform).shown);
}
