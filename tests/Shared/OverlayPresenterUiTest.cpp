#include "OverlayPanelTest.h"
#include "Shared/MarqueeText.h"
#include "Shared/WaveformView.h"

#include <QGraphicsBlurEffect>

#include <algorithm>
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
