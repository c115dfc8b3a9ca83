#include "Platform/Fake/FakePlatform.h"
#include "QtPrinters.h"
#include "Root/AppModel.h"
#include "Shared/Panel.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const QRect frame(100, 0, 400, 300);

QPainterPath card()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(40, 150, 320, 140), 32, 32);
    return path;
}

QRegion regionOf(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}

// The card grown by 60 upwards.
QPainterPath tallCard()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(40, 90, 320, 200), 32, 32);
    return path;
}

class PanelUi : public ::testing::Test {
protected:
    PanelUi() { platform.windowServer.compositor = false; }

    std::unique_ptr<Panel> panel(Panel::Input input)
    {
        app = std::make_unique<AppModel>(platform.services());
        auto shown = std::make_unique<Panel>(frame, &scene, platform.windowServer, app->bindableHasCompositor(), input);
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return shown;
    }
    // The shape the window server was given last for `shown`; none for the
    // whole window.
    std::optional<QRegion> shapeOf(Panel &shown) { return platform.windowServer.shapes[shown.windowHandle()]; }

    FakePlatform platform;
    std::unique_ptr<AppModel> app;
    QGraphicsScene scene;
};

TEST_F(PanelUi, WithoutACompositorTheWindowTakesTheSilhouettesShape)
{
    auto shown = panel(Panel::Input::window);
    EXPECT_EQ(shown->transparency(), Panel::Transparency::shapedToSilhouette);
    EXPECT_EQ(shapeOf(*shown), QRegion(QRect(QPoint(), frame.size()))) << "the whole window until a silhouette is set";
    shown->setSilhouette(card());
    EXPECT_EQ(shapeOf(*shown), regionOf(card()));

    // An empty silhouette hides the window, a new one shows it again.
    shown->setSilhouette(QPainterPath());
    EXPECT_FALSE(shown->isVisible());
    shown->setSilhouette(card());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shapeOf(*shown), regionOf(card()));
}

// The window system keeps no picture of a window outside its shape: a shape
// that uncovers part of the window would show there what the window held
// before, so it waits for a frame drawn for it. One that only takes parts
// away applies at once.
TEST_F(PanelUi, AShapeThatUncoversPartOfTheWindowWaitsForTheFrameDrawnForIt)
{
    auto shown = panel(Panel::Input::window);
    shown->setSilhouette(card());
    ASSERT_EQ(shapeOf(*shown), regionOf(card()));

    // No frame is drawn while updates are off.
    shown->setUpdatesEnabled(false);
    shown->setSilhouette(tallCard());
    QCoreApplication::processEvents();
    EXPECT_EQ(shapeOf(*shown), regionOf(card()));
    shown->setUpdatesEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return shapeOf(*shown) == regionOf(tallCard()); })) << "the shape follows the frame";

    shown->setUpdatesEnabled(false);
    shown->setSilhouette(card());
    EXPECT_EQ(shapeOf(*shown), regionOf(card()));
    shown->setUpdatesEnabled(true);
}

TEST_F(PanelUi, TheShapeFollowsTheCompositorAsItStartsAndStops)
{
    auto shown = panel(Panel::Input::window);
    shown->setSilhouette(card());

    platform.windowServer.setCompositor(true);
    EXPECT_EQ(shown->transparency(), Panel::Transparency::translucent);
    EXPECT_EQ(shapeOf(*shown), std::nullopt);
    // A translucent window keeps its rectangle: an empty silhouette is clear.
    shown->setSilhouette(QPainterPath());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shapeOf(*shown), std::nullopt);

    // The compositor stops: the window takes the silhouette it has now.
    platform.windowServer.setCompositor(false);
    EXPECT_EQ(shown->transparency(), Panel::Transparency::shapedToSilhouette);
    EXPECT_FALSE(shown->isVisible());
    shown->setSilhouette(card());
    platform.windowServer.setCompositor(true);
    platform.windowServer.setCompositor(false);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shapeOf(*shown), regionOf(card()));

    // A window hidden for its empty shape shows again as a compositor starts.
    shown->setSilhouette(QPainterPath());
    ASSERT_FALSE(shown->isVisible());
    platform.windowServer.setCompositor(true);
    EXPECT_TRUE(shown->isVisible());
}

// What a panel's view paints, in its own coordinates.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget &viewport) { viewport.installEventFilter(this); }

    QRegion painted;

    // The painted rectangles, for a failure message.
    std::string text() const
    {
        std::string rectangles;
        for (const QRect &rect : painted)
            rectangles += std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" + std::to_string(rect.x()) + "+" + std::to_string(rect.y()) + " ";
        return rectangles.empty() ? "nothing" : rectangles;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

TEST_F(PanelUi, AsACompositorStartsTheWindowLeavesItsShapeAndDrawsAllOfItselfAgain)
{
    auto shown = panel(Panel::Input::window);
    shown->setSilhouette(card());
    QCoreApplication::processEvents();
    PaintRecorder recorder(*shown->viewport());

    platform.windowServer.setCompositor(true);
    const QRegion whole(shown->viewport()->rect());
    EXPECT_TRUE(waitUntil([&] { return (whole - recorder.painted).isEmpty(); }, 5000)) << recorder.text();

    // Once translucent, new silhouettes change nothing on the window.
    recorder.painted = QRegion();
    shown->setSilhouette(QPainterPath());
    shown->setSilhouette(card());
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.text();
}

TEST_F(PanelUi, CompositorsAreAskedForNoShadowOfAnyPanel)
{
    for (const Panel::Input input : {Panel::Input::window, Panel::Input::silhouette, Panel::Input::none}) {
        auto shown = panel(input);
        EXPECT_TRUE(platform.windowServer.withoutShadows.contains(shown->windowHandle())) << int(input);
    }
}

TEST_F(PanelUi, APanelThatTakesClicksOnItsSilhouetteLetsTheOthersThrough)
{
    // With a compositor as without one: the shape alone would not keep
    // clicks off a translucent window's clear parts.
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "with a compositor" : "without a compositor");
        platform.windowServer.compositor = compositor;
        platform.windowServer.inputRegions.clear();
        auto shown = panel(Panel::Input::silhouette);
        QWindow *window = shown->windowHandle();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(platform.windowServer.inputRegions[window], QRegion(QRect(QPoint(), frame.size())));
        shown->setSilhouette(card());
        EXPECT_EQ(platform.windowServer.inputRegions[window], regionOf(card()));
    }

    // A panel whose owner decides where it takes clicks gets no region.
    platform.windowServer.inputRegions.clear();
    auto owned = panel(Panel::Input::window);
    owned->setSilhouette(card());
    EXPECT_TRUE(platform.windowServer.inputRegions.empty());
}

} // namespace
