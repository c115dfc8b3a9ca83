#include "OverlayPanelTest.h"
#include "Shared/MarqueeText.h"
#include "Shared/WaveformView.h"

namespace {

// A title too long for its field, on the card.
class MarqueeOverlayDrawingUi : public OverlayPanelTest {
protected:
    void SetUp() override
    {
        OverlayPanelTest::SetUp();
        makeMarquee();
        ASSERT_TRUE(marquee->overflows());
    }
    void makeMarquee()
    {
        marquee = new MarqueeText(scheduler, Qt::AlignLeft, card);
        marquee->setPos(20.3, 10);
        marquee->setSize(QSizeF(120, 16));
        marquee->setContent({MarqueeText::Run{QStringLiteral("Uma canção de título longo o bastante para rolar"),
                                              QFont(QStringLiteral("DejaVu Sans"), 10), Qt::white}},
                            QStringLiteral("/t/1"));
    }
    // Frames until the pause before the glide has passed.
    void untilTheGlide() { frames(int(MarqueeText::pauseDuration * Scheduler::framesPerSecond) + 3); }

    MarqueeText *marquee = nullptr;
};

} // namespace

TEST_F(MarqueeOverlayDrawingUi, TheGlidesFramesAreTheFieldOverWhatLiesBeneath)
{
    struct Case {
        const char *name;
        // Whether the overlay composes masked layers from its pictures, or
        // takes each frame whole.
        bool drawsMasked;
        double opacity;
    };
    const Case cases[] = {
        {"composed from the text's and the fades' pictures", true, 1},
        {"composed, faded and held", true, 0.6},
        {"sent whole", false, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // A field of its own, with an overlay of its own.
        delete marquee;
        windowServer.overlayDrawsMasked = row.drawsMasked;
        makeMarquee();
        marquee->setOpacity(row.opacity);
        untilTheGlide();
        ASSERT_TRUE(marquee->isTicking());
        ASSERT_TRUE(overlayShown());
        EXPECT_EQ(overlay().area, QRect(20, 10, 121, 16));
        EXPECT_TRUE(isCard(overlay().background));
        for (int frame = 0; frame < 30; ++frame) {
            const double offset = marquee->offset();
            ASSERT_TRUE(nextOverlayFrame());
            ASSERT_LT(marquee->offset(), offset) << "frame " << frame;
            // The same pixels as the scene's, drawn the same way.
            ASSERT_TRUE(showsTheScenesDrawing(0)) << "frame " << frame;
            ASSERT_EQ(overlay().lastLayers.size(), row.drawsMasked ? 1U : 0U);
            ASSERT_EQ(overlay().lastImages.size(), row.drawsMasked ? 0U : 1U);
        }
        // The text and the fades were given once.
        EXPECT_EQ(overlay().picturesMade, row.drawsMasked ? 2 : 0);
    }
}

TEST_F(MarqueeOverlayDrawingUi, TheSceneDrawsAMovingFieldAndThePause)
{
    untilTheGlide();
    ASSERT_TRUE(overlayShown());
    card->setPos(3, 0);
    frames(1);
    EXPECT_FALSE(overlayShown());
    frames(2);
    EXPECT_TRUE(showsTheScenesDrawing(0));

    // Through the glide into the next pause: the field rests in the scene.
    const double glide = MarqueeText::period(marquee->textWidth());
    frames(int(glide * Scheduler::framesPerSecond) + 2);
    EXPECT_FALSE(marquee->isTicking());
    EXPECT_FALSE(overlayShown());
}

TEST_F(MarqueeOverlayDrawingUi, ItemsSideBySideDoNotTakeEachOthersBackgroundAgain)
{
    // What lies beneath both counts how often the scene draws it.
    struct Beneath : QGraphicsRectItem {
        using QGraphicsRectItem::QGraphicsRectItem;
        void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { ++paints; }
        int paints = 0;
    };
    auto *beneath = new Beneath(0, 0, 200, 40, card);
    // A waveform whose pixels share a column with the field's last one.
    auto *waveform = new WaveformView(scheduler, card);
    waveform->setPos(140.6, 12);
    waveform->setSize(QSizeF(18, 12));
    waveform->update(true, {Qt::white});
    untilTheGlide();
    ASSERT_EQ(windowServer.overlays.size(), 2U);
    ASSERT_TRUE(windowServer.overlays[0].second->shown);
    ASSERT_TRUE(windowServer.overlays[1].second->shown);
    const int paints = beneath->paints;
    frames(20);
    EXPECT_EQ(beneath->paints, paints) << "the backgrounds were taken again";
    EXPECT_TRUE(windowServer.overlays[0].second->shown);
    EXPECT_TRUE(windowServer.overlays[1].second->shown);
}
