#include "Notch/NotchPanel.h"
#include "Notch/NotchRootView.h"
#include "Notch/NotchWindowController.h"
#include "Notch/PlayerSection.h"
#include "NotchFixture.h"
#include "Shared/NotchShapeLayers.h"
#include "Shared/WaveformView.h"

#include <QCoreApplication>
#include <QGraphicsView>

#include <gtest/gtest.h>

namespace {

// The notch's panel shown offscreen, on a window server that offers
// overlays, with the paints that each frame causes.
class NotchRootViewUi : public ::testing::Test, public NotchFixture {
protected:
    NotchRootViewUi()
    {
        platform.windowServer.offersOverlays = true;
        controller = std::make_unique<NotchWindowController>(platform.screens.screens().first(), *app, NotchWindowController::MenuProvider());
        const auto children = controller->viewModel().shapes->contentView()->childItems();
        view = static_cast<NotchRootView *>(children.first()->toGraphicsObject());
    }
    ~NotchRootViewUi() override { controller->close(); }

    NotchViewModel &model() { return controller->viewModel(); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            platform.scheduler.advance(1 / Scheduler::framesPerSecond);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
        }
    }
    // The player's waveform in the open panel.
    WaveformView *playerWaveform() const
    {
        for (QGraphicsItem *item : view->scene()->items()) {
            if (auto *player = dynamic_cast<PlayerSection *>(item))
                return player->waveform();
        }
        return nullptr;
    }
    // The overlay made for the item at `item`'s place in the window.
    const FakePanelOverlay::State *overlayAt(const QGraphicsItem &item)
    {
        const QGraphicsView &panel = controller->panel();
        const QRect place = panel.mapFromScene(item.sceneBoundingRect()).boundingRect();
        for (const auto &[window, state] : platform.windowServer.overlays) {
            if (state->area.intersects(place))
                return state.get();
        }
        return nullptr;
    }

    std::unique_ptr<NotchWindowController> controller;
    NotchRootView *view = nullptr;
};

} // namespace

// The usage card arriving while the panel is open grows it, and its content
// starts blurred and sharpens: the player's waveform blurs with the rest, so
// the scene draws it while the blur lasts, and its overlay takes its frames
// again once the content is sharp.
TEST_F(NotchRootViewUi, ThePlayersWaveformBlursWithTheGrowingPanel)
{
    preferences().sideColumn.setValue(SideColumn::both);
    playMedia(true);
    model().setOpen(true);
    frames(90);
    WaveformView *waveform = playerWaveform();
    ASSERT_TRUE(waveform);
    ASSERT_TRUE(waveform->isAnimating());
    const FakePanelOverlay::State *overlay = overlayAt(*waveform);
    ASSERT_TRUE(overlay && overlay->shown) << "the still waveform's frames go through its overlay";

    const double height = model().shapeSize(NotchState::open()).height();
    app->claudeUsage.bindableFiveHour().setValue(ClaudeUsageWindow{40, std::nullopt});
    ASSERT_GT(model().shapeSize(NotchState::open()).height(), height) << "the usage card grows the panel";
    int blurred = 0;
    for (int frame = 0; frame < 60; ++frame) {
        frames(1);
        if (view->contentBlurRadius() > 0) {
            ++blurred;
            ASSERT_FALSE(overlay->shown) << "blurred frame " << frame;
        }
    }
    EXPECT_GT(blurred, 20) << "the blur lasts close to half a second";
    ASSERT_FALSE(model().shapes->isAnimating());
    frames(3);
    EXPECT_TRUE(overlay->shown) << "back to the overlay once sharp";
}
