#include "Alerts/AlertCompactContent.h"
#include "Notch/CompactNotchContent.h"
#include "Notch/EventProgressCompactContent.h"
#include "Notch/NotchRootView.h"
#include "Notch/PeekContent.h"
#include "Notch/ReminderCompactContent.h"
#include "Shared/NotchShapeLayers.h"
#include "Notch/NotchWindowController.h"
#include "Notch/OpenNotchContent.h"
#include "NotchFixture.h"
#include "Shared/WaveformView.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <functional>

TEST(NotchRootViewTimingTest, LeaveHoldStartsOnlyWhenAnExpandedSilhouetteShrinksInHeight)
{
    struct Case {
        const char *name;
        NotchState from;
        qreal fromHeight, toHeight;
        bool isHolding;
        NotchRootView::LeaveChange expected;
    };
    using Change = NotchRootView::LeaveChange;
    const Case cases[] = {
        {"open to compact", NotchState::open(), 174, 24, false, Change::hold},
        {"peek to compact during a hold", NotchState::peek(), 50, 24, true, Change::hold},
        {"peek to open (growing)", NotchState::peek(), 50, 174, false, Change::none},
        {"banner to mixer of the same height", NotchState::banner(), 96, 96.4, false, Change::none},
        {"compact to closed", NotchState::compact(CompactKind::media), 24, 24, false, Change::none},
        {"growing during a hold", NotchState::compact(CompactKind::media), 24, 96, true, Change::release},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotchRootView::leaveChange(c.from, c.fromHeight, c.toHeight, c.isHolding), c.expected);
    }
}

TEST(NotchRootViewTimingTest, BlurStartsOnGrowthAndClearsOnShrink)
{
    using Blur = NotchRootView::BlurChange;
    EXPECT_EQ(NotchRootView::blurChange(24, 174, 0), Blur::start);
    EXPECT_EQ(NotchRootView::blurChange(174, 24, 3), Blur::clear);
    EXPECT_EQ(NotchRootView::blurChange(174, 24, 0), Blur::none);
    EXPECT_EQ(NotchRootView::blurChange(24, 24.5, 3), Blur::none);

    EXPECT_DOUBLE_EQ(NotchRootView::contentBlur(0), 6);
    EXPECT_GT(NotchRootView::contentBlur(0.2), 0);
    EXPECT_LT(NotchRootView::contentBlur(0.2), 6);
    EXPECT_DOUBLE_EQ(NotchRootView::contentBlur(0.45), 0);
}

TEST(NotchRootViewTimingTest, LeavingEasesInFromWhereItIs)
{
    EXPECT_DOUBLE_EQ(NotchRootView::leaving(0, 0), 0);
    EXPECT_LT(NotchRootView::leaving(0, 0.06), 0.1) << "ease-in starts slowly";
    EXPECT_DOUBLE_EQ(NotchRootView::leaving(0, 0.24), 1);
    EXPECT_DOUBLE_EQ(NotchRootView::leaving(0.5, 0), 0.5);
    EXPECT_DOUBLE_EQ(NotchRootView::leaving(0.5, 0.3), 1);
}

TEST(NotchRootViewTimingTest, RevealsOfEachKindOfContent)
{
    const NotchState media = NotchState::compact(CompactKind::media);
    EXPECT_DOUBLE_EQ(NotchRootView::revealProgress(media, 0), 0);
    EXPECT_DOUBLE_EQ(NotchRootView::revealProgress(media, 0.28), 1);
    // Expanded content waits 0.08 s, then springs in (and may overshoot).
    EXPECT_DOUBLE_EQ(NotchRootView::revealProgress(NotchState::open(), 0.08), 0);
    EXPECT_GT(NotchRootView::revealProgress(NotchState::open(), 0.3), 0.5);
    EXPECT_NEAR(NotchRootView::revealProgress(NotchState::banner(), 0.08 + NotchRootView::springSettleDuration), 1, 1e-3);
    EXPECT_DOUBLE_EQ(NotchRootView::revealProgress(NotchState::mixer(), 0.08), 0);
    EXPECT_DOUBLE_EQ(NotchRootView::revealProgress(NotchState::mixer(), 0.38), 1);
    EXPECT_DOUBLE_EQ(NotchRootView::removalOpacity(0), 1);
    EXPECT_DOUBLE_EQ(NotchRootView::removalOpacity(0.15), 0);
}

TEST(NotchRootViewTimingTest, OutlineOnEveryStateButTheClosedHardwareNotch)
{
    EXPECT_FALSE(NotchRootView::outlineWanted(true, NotchState::closed(), true));
    EXPECT_TRUE(NotchRootView::outlineWanted(true, NotchState::closed(), false));
    EXPECT_TRUE(NotchRootView::outlineWanted(true, NotchState::open(), true));
    EXPECT_FALSE(NotchRootView::outlineWanted(false, NotchState::open(), false));
}

namespace {

// The root view of a real panel, driven through the view model's flags.
class NotchRootViewTest : public ::testing::Test, public NotchFixture {
protected:
    NotchRootViewTest()
    {
        controller = std::make_unique<NotchWindowController>(platform.screens.screens().first(), *app, NotchWindowController::MenuProvider());
        const auto children = controller->viewModel().shapes->contentView()->childItems();
        view = static_cast<NotchRootView *>(children.first()->toGraphicsObject());
    }
    ~NotchRootViewTest() override { controller->close(); }

    NotchViewModel &model() { return controller->viewModel(); }
    void advance(double seconds) { platform.scheduler.advance(seconds); }

    std::unique_ptr<NotchWindowController> controller;
    NotchRootView *view = nullptr;
};

} // namespace

TEST_F(NotchRootViewTest, OpenPanelShrinkingToCompactHoldsItsContentForAQuarterSecond)
{
    playMedia(true);
    model().setOpen(true);
    advance(1);
    model().setOpen(false);
    EXPECT_EQ(view->displayedState(), NotchState::open());
    advance(0.12);
    EXPECT_GT(view->leavingProgress(), 0);
    EXPECT_LT(view->leavingProgress(), 1);
    advance(0.12);
    EXPECT_DOUBLE_EQ(view->leavingProgress(), 1);
    EXPECT_EQ(view->displayedState(), NotchState::open());
    advance(0.01);
    EXPECT_FALSE(view->leavingState());
    EXPECT_DOUBLE_EQ(view->leavingProgress(), 0);
    EXPECT_EQ(view->displayedState(), NotchState::compact(CompactKind::media));
}

TEST_F(NotchRootViewTest, AChainOfShrinksKeepsTheFirstContentUntilAfterTheLast)
{
    playMedia(true);
    model().setOpen(true);
    advance(1);
    app->songPeek.bindableIsPeekingSong().setValue(true);
    model().setOpen(false);
    advance(0.2);
    app->songPeek.bindableIsPeekingSong().setValue(false);
    EXPECT_EQ(view->displayedState(), NotchState::open());
    advance(0.2);
    EXPECT_EQ(view->displayedState(), NotchState::open()) << "the peek is never shown";
    advance(0.05);
    EXPECT_EQ(view->displayedState(), NotchState::compact(CompactKind::media));
}

TEST_F(NotchRootViewTest, AChangeThatIsNoShrinkEndsAHoldAtOnce)
{
    playMedia(true);
    model().setOpen(true);
    advance(1);
    model().setOpen(false);
    advance(0.1);
    showBanner();
    EXPECT_FALSE(view->leavingState());
    EXPECT_EQ(view->displayedState(), NotchState::banner());
}

TEST_F(NotchRootViewTest, GrowingBlursTheContentAndItSharpens)
{
    model().setOpen(true);
    EXPECT_DOUBLE_EQ(view->contentBlurRadius(), 6);
    advance(0.2);
    EXPECT_GT(view->contentBlurRadius(), 0);
    advance(0.3);
    EXPECT_DOUBLE_EQ(view->contentBlurRadius(), 0);

    model().setOpen(false);
    model().setOpen(true);
    model().setOpen(false);
    EXPECT_DOUBLE_EQ(view->contentBlurRadius(), 0) << "a shrink never keeps a blur";
}

TEST_F(NotchRootViewTest, CompactStripsCrossFade)
{
    playMedia(true);
    advance(1);
    ASSERT_EQ(view->contentCount(), 1);
    showAlert();
    EXPECT_EQ(view->contentCount(), 2) << "the media strip fades out under the alert strip";
    advance(NotchRootView::compactRemovalDuration + 0.02);
    EXPECT_EQ(view->contentCount(), 1);
    EXPECT_EQ(view->displayedState(), NotchState::compact(CompactKind::alert));
}

TEST_F(NotchRootViewTest, SuppressionFadesTheContentOutAndBack)
{
    controller->setSuppressed(true);
    advance(0.1);
    EXPECT_GT(view->suppressionOpacity(), 0);
    EXPECT_LT(view->suppressionOpacity(), 1);
    advance(0.15);
    EXPECT_DOUBLE_EQ(view->suppressionOpacity(), 0);
    controller->setSuppressed(false);
    advance(0.25);
    EXPECT_DOUBLE_EQ(view->suppressionOpacity(), 1);
}

TEST_F(NotchRootViewTest, ContentFadedOutOrPausedRunsNoFrames)
{
    const auto waveformTicks = [this] {
        for (QGraphicsItem *item : view->scene()->items()) {
            if (const auto *waveform = dynamic_cast<WaveformView *>(item); waveform && waveform->isAnimating())
                return true;
        }
        return false;
    };
    playMedia(true);
    advance(1);
    ASSERT_TRUE(waveformTicks());

    controller->setSuppressed(true);
    advance(0.1);
    EXPECT_TRUE(view->isContentShown()) << "still fading out";
    advance(0.2);
    EXPECT_FALSE(view->isContentShown());
    EXPECT_FALSE(waveformTicks());
    controller->setSuppressed(false);
    EXPECT_TRUE(view->isContentShown()) << "shown as it fades in";
    EXPECT_TRUE(waveformTicks());

    // A pause outlasts a suppression that ends during it.
    controller->setPaused(true);
    controller->setSuppressed(true);
    advance(0.3);
    controller->setSuppressed(false);
    advance(0.3);
    EXPECT_FALSE(view->isContentShown());
    EXPECT_FALSE(waveformTicks());
    controller->setPaused(false);
    EXPECT_TRUE(waveformTicks());
}

TEST_F(NotchRootViewTest, TheSilhouetteFollowsTheState)
{
    NotchShapeLayers &shapes = *model().shapes;
    // Closed: 190 × 24 centred in the 930-wide panel.
    EXPECT_EQ(shapes.silhouette().boundingRect(), QRectF((930 - 190) / 2.0, 0, 190, 24));
    showBanner();
    advance(1);
    EXPECT_EQ(shapes.silhouette().boundingRect(), QRectF((930 - 380) / 2.0, 0, 380, 96));
    EXPECT_FALSE(shapes.isAnimating());
}

namespace {

// The content item of type Content the root view shows, if any.
template <typename Content>
Content *findContent(QGraphicsItem *root)
{
    for (QGraphicsItem *child : root->childItems()) {
        if (auto *content = dynamic_cast<Content *>(child))
            return content;
        if (auto *content = findContent<Content>(child))
            return content;
    }
    return nullptr;
}

} // namespace

TEST_F(NotchRootViewTest, CompactAndPeekStatesShowTheirContentsFramedToTheirSizes)
{
    const double panelWidth = model().shapes->contentView()->boundingRect().width();
    const auto expectFramed = [&](QGraphicsObject *content, NotchState state) {
        ASSERT_TRUE(content);
        const QSizeF size = model().shapeSize(state);
        EXPECT_EQ(content->boundingRect().size(), size);
        // Hung from the top centre of the panel.
        const QPointF origin = content->mapToItem(model().shapes->contentView(), QPointF());
        EXPECT_NEAR(origin.x(), (panelWidth - size.width()) / 2, 0.01);
        EXPECT_NEAR(origin.y(), 0, 0.01);
    };

    DayEvent meeting;
    meeting.title = QStringLiteral("Reunião");
    meeting.start = platform.scheduler.now().addSecs(300);
    meeting.end = meeting.start.addSecs(1800);
    app->calendar.bindableCountdownEvent().setValue(meeting);
    advance(1);
    ASSERT_EQ(view->displayedState(), NotchState::compact(CompactKind::reminder));
    expectFramed(findContent<ReminderCompactContent>(view), NotchState::compact(CompactKind::reminder));

    app->calendar.bindableCountdownEvent().setValue(std::nullopt);
    meeting.start = platform.scheduler.now().addSecs(-300);
    app->calendar.bindableOngoingEvent().setValue(meeting);
    advance(1);
    ASSERT_EQ(view->displayedState(), NotchState::compact(CompactKind::event));
    expectFramed(findContent<EventProgressCompactContent>(view), NotchState::compact(CompactKind::event));
    EXPECT_FALSE(findContent<ReminderCompactContent>(view)) << "the reminder strip has faded out";

    playMedia(true);
    advance(1);
    ASSERT_EQ(view->displayedState(), NotchState::compact(CompactKind::media));
    auto *strip = findContent<CompactNotchContent>(view);
    expectFramed(strip, NotchState::compact(CompactKind::media));
    EXPECT_EQ(strip->indicator(), CompactNotchContent::Indicator::eventProgress) << "the media strip makes room for the event";

    app->songPeek.bindableIsPeekingSong().setValue(true);
    advance(1);
    ASSERT_EQ(view->displayedState(), NotchState::peek());
    expectFramed(findContent<PeekContent>(view), NotchState::peek());
}

// Content whose state changes size moves to the new size with the state's
// spring, hung from the top centre all the while: an alert strip that
// widens, then the open panel made wider in the settings.
TEST_F(NotchRootViewTest, ContentOfAStateThatChangesSizeFollowsTheStatesSpring)
{
    const double panelWidth = model().shapes->contentView()->boundingRect().width();
    const auto expectFramedAt = [&](QGraphicsObject *content, const QSizeF &size) {
        ASSERT_TRUE(content);
        EXPECT_NEAR(content->boundingRect().width(), size.width(), 0.01);
        EXPECT_NEAR(content->boundingRect().height(), size.height(), 0.01);
        EXPECT_NEAR(content->mapToItem(model().shapes->contentView(), QPointF()).x(), (panelWidth - size.width()) / 2, 0.01);
    };
    const auto expectSpring = [&](NotchState state, QGraphicsObject *content, const std::function<void()> &change) {
        ASSERT_TRUE(content);
        const QSizeF from = model().shapeSize(state);
        change();
        ASSERT_EQ(model().state(), state);
        const QSizeF to = model().shapeSize(state);
        ASSERT_NE(from, to);
        expectFramedAt(content, from);
        // The frame moves at each frame tick: at a time, it stands where the
        // spring puts it then or one frame before.
        const double frame = 1 / Scheduler::framesPerSecond;
        double elapsed = 0;
        for (const double next : {0.05, 0.15, 0.3}) {
            SCOPED_TRACE(next);
            advance(next - elapsed);
            elapsed = next;
            const double width = content->boundingRect().width();
            const double earlier = from.width() + (to.width() - from.width()) * NotchRootView::resizeProgress(state, elapsed - frame);
            const double now = from.width() + (to.width() - from.width()) * NotchRootView::resizeProgress(state, elapsed);
            EXPECT_GE(width, std::min(earlier, now) - 0.01);
            EXPECT_LE(width, std::max(earlier, now) + 0.01);
            EXPECT_NEAR(content->mapToItem(model().shapes->contentView(), QPointF()).x(), (panelWidth - width) / 2, 0.01) << "hung from the top centre";
        }
        advance(NotchRootView::resizeDuration(state));
        expectFramedAt(content, to);
    };

    showAlert(AlertKind::volume, 100);
    advance(1);
    expectSpring(NotchState::compact(CompactKind::alert), findContent<AlertCompactContent>(view), [&] { showAlert(AlertKind::volume, 140); });

    model().setOpen(true);
    advance(1);
    expectSpring(NotchState::open(), findContent<OpenNotchContent>(view), [&] { app->preferences.openWidth.setValue(120); });
}

TEST(NotchRootViewTimingTest, ResizesMoveWithTheStatesSpring)
{
    // Expanded states move with the open spring, the others with the close
    // spring, which settles sooner and overshoots less.
    EXPECT_DOUBLE_EQ(NotchRootView::resizeProgress(NotchState::banner(), 0), 0);
    EXPECT_NE(NotchRootView::resizeProgress(NotchState::banner(), 0.1), NotchRootView::resizeProgress(NotchState::compact(CompactKind::alert), 0.1));
    EXPECT_LT(NotchRootView::resizeDuration(NotchState::compact(CompactKind::alert)), NotchRootView::resizeDuration(NotchState::mixer()));
    EXPECT_NEAR(NotchRootView::resizeProgress(NotchState::mixer(), NotchRootView::resizeDuration(NotchState::mixer())), 1, 1e-3);
}

TEST_F(NotchRootViewTest, AForcedPeekWithoutMediaShowsTheDemoSong)
{
    app->songPeek.bindableDebugPeekSong().setValue(SongPeek::PeekSong{QStringLiteral("Demonstração"), QStringLiteral("Quib")});
    app->songPeek.bindableIsPeekForced().setValue(true);
    app->songPeek.bindableIsPeekingSong().setValue(true);
    advance(1);
    auto *peek = findContent<PeekContent>(view);
    ASSERT_TRUE(peek);
    EXPECT_EQ(peek->song(), (PeekContent::Song{QStringLiteral("Demonstração"), QStringLiteral("Quib")}));
}

TEST_F(NotchRootViewTest, TheOpenStateShowsTheOpenPanelFramedToItsSize)
{
    model().setOpen(true);
    ASSERT_EQ(model().state(), NotchState::open());
    advance(1);
    auto *content = findContent<OpenNotchContent>(view);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), model().shapeSize(NotchState::open()));
    EXPECT_TRUE(content->player());
    EXPECT_TRUE(content->calendar());
    // Hung from the top centre of the panel's content area.
    const QRectF area = model().shapes->contentView()->boundingRect();
    const QRectF placed = content->mapRectToItem(model().shapes->contentView(), content->boundingRect());
    EXPECT_NEAR(placed.center().x(), area.center().x(), 0.5);
    EXPECT_NEAR(placed.top(), model().metrics().topInset, 0.5);
}
