#include "NotchDesktop.h"
#include "OverlayPixels.h"
#include "Platform/Fake/FakePanelOverlay.h"
#include "Platform/Linux/X11/PresentClocks.h"
#include "Platform/Linux/X11/X11PanelOverlay.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "Platform/Linux/X11/XcbRoundTrip.h"
#include "PrivateDisplay.h"
#include "Support/QtScheduler.h"
#include "Wait.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// A true-colour visual of `depth` on the screen; none without one.
xcb_visualid_t visualOfDepth(const xcb_screen_t *screen, quint8 depth)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != depth)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data->visual_id;
        }
    }
    return XCB_NONE;
}

// A panel window of depth 32 (the toolkit's translucent windows) on a
// private X server, and an overlay in it.
class X11PanelOverlayComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning());
        connection.reset(xcb_connect(display.name().toUtf8().constData(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
        xcb_connection_t *c = connection.get();
        panel = createPanel(0);
        ASSERT_NE(panel, XCB_NONE);
        app = XcbConnection::open(display.name().toUtf8());
        ASSERT_TRUE(app);
        clocks = std::make_unique<PresentClocks>(*app);
        overlay = X11PanelOverlay::create(c, panel, 32, clocks.get());
        ASSERT_TRUE(overlay);
    }

    // A mapped window of depth 32 at `top`, made on the server; none
    // without a visual of that depth.
    xcb_window_t createPanel(int top)
    {
        xcb_connection_t *c = connection.get();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_visualid_t visual = visualOfDepth(screen, 32);
        if (visual == XCB_NONE)
            return XCB_NONE;
        const xcb_colormap_t colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t values[] = {0, 0, colormap};
        xcb_create_window(c, 32, window, screen->root, 0, int16_t(top), 200, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        xcb_map_window(c, window);
        xcbRoundTrip(c);
        return window;
    }

    // What the overlay's window shows.
    QImage shown()
    {
        xcb_connection_t *c = connection.get();
        const auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, panel), nullptr));
        if (!tree || xcb_query_tree_children_length(tree.get()) != 1)
            return {};
        const xcb_window_t window = xcb_query_tree_children(tree.get())[0];
        const auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            return {};
        const QSize size(geometry->width, geometry->height);
        const auto reply = xcbReply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()), uint16_t(size.height()), ~0U), nullptr));
        if (!reply)
            return {};
        return QImage(xcb_get_image_data(reply.get()), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied).copy();
    }

    PrivateDisplay display{QSize(400, 200)};
    Connection connection{nullptr, &xcb_disconnect};
    xcb_window_t panel = XCB_NONE;
    std::unique_ptr<XcbConnection> app;
    std::unique_ptr<PresentClocks> clocks;
    std::unique_ptr<X11PanelOverlay> overlay;
};

// What the overlay's window shows, read again and again, and when.
struct Sample {
    // When the reading was asked for and when it came: the window showed
    // `colour` at a moment in between.
    MonotonicTime asked;
    MonotonicTime read;
    QRgb colour = 0;
};

// A panel's overlay that keeps frames ahead: solid pictures of the area's
// size, frames that put one of them, and the window's colour followed over
// time.
class X11PanelOverlayFrames : public X11PanelOverlayComponent {
protected:
    enum Picture { red, green, blue, white };
    static constexpr QRgb colours[] = {0xffd01010, 0xff10d010, 0xff1010d0, 0xffffffff};
    static constexpr QRgb backgroundColour = 0xff202024;
    static constexpr QRgb otherBackgroundColour = 0xff402060;
    // One refresh of the X server's (Xvfb's timer runs at 60 Hz), in
    // milliseconds: a frame shows at the first refresh at or after its time.
    static constexpr qint64 refresh = 17;

    void SetUp() override
    {
        X11PanelOverlayComponent::SetUp();
        if (HasFatalFailure())
            return;
        overlay->show(area, solid(backgroundColour));
        for (int picture = red; picture <= white; ++picture)
            overlay->setPicture(picture, solid(colours[picture]));
        overlay->flush();
        // The first answers come to the flushes.
        ASSERT_TRUE(waitUntil([&] {
            overlay->flush();
            return overlay->framesAhead() > 1;
        })) << "the times of the server's refreshes";
        ASSERT_EQ(overlay->framesAhead(), 60);
    }

    QImage solid(QRgb colour) const
    {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    MonotonicTime now() const { return clock.monotonicNow(); }

    // Begins `frames` frames from `start`, each putting the picture
    // `pictureOf` gives its index, and flushes them.
    void pass(MonotonicTime start, int frames, const std::function<Picture(int)> &pictureOf)
    {
        for (int index = 0; index < frames; ++index) {
            overlay->beginFrame(Scheduler::frameAt(start, index));
            overlay->put(pictureOf(index), QPoint());
        }
        overlay->flush();
    }

    // The colour the window shows at its middle.
    QRgb shownColour()
    {
        const QImage image = shown();
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }

    // The window's colour from now until `until`, read every few
    // milliseconds.
    std::vector<Sample> watch(MonotonicTime until)
    {
        std::vector<Sample> samples;
        waitUntil(
            [&] {
                const MonotonicTime asked = now();
                const QRgb colour = shownColour();
                samples.push_back({asked, now(), colour});
                return samples.back().read >= until;
            },
            int(now().msecsTo(until)) + 5000);
        return samples;
    }

    // Waits, bounded, until the window shows `colour`; the samples until
    // then.
    std::vector<Sample> watchFor(QRgb colour)
    {
        std::vector<Sample> samples;
        waitUntil([&] {
            const MonotonicTime asked = now();
            samples.push_back({asked, asked, shownColour()});
            samples.back().read = now();
            return samples.back().colour == colour;
        });
        return samples;
    }

    const QRect area{10, 8, 40, 20};
    QtScheduler clock;
};

// The first sample showing `colour`; none when none does.
const Sample *firstShowing(const std::vector<Sample> &samples, QRgb colour)
{
    for (const Sample &sample : samples) {
        if (sample.colour == colour)
            return &sample;
    }
    return nullptr;
}

} // namespace

// A masked layer is composed by the X server as the toolkit's painter
// composes it (the fake overlay's picture): the picture at each place, cut
// where the layer ends, its alpha times the mask's and the opacity's, over
// the background. The server's and the painter's products of two levels
// round apart now and then, by one level of 255 at most.
TEST_F(X11PanelOverlayComponent, AMaskedLayerIsComposedAsThePainterComposesIt)
{
    struct Case {
        const char *name;
        std::vector<QPoint> positions;
        double opacity;
    };
    const Case cases[] = {
        {"two copies, the first cut at the left", {QPoint(-23, 1), QPoint(97, 1)}, 1},
        {"one copy inside", {QPoint(12, 0)}, 1},
        {"faded and held", {QPoint(-5, 2), QPoint(115, 2)}, 0.6},
    };
    const QRect area(0, 0, 180, 24);
    const QImage background = OverlayPixels::background(area.size());
    const QImage label = OverlayPixels::varied(QSize(100, 20), 3);
    const QImage mask = OverlayPixels::fades(QSize(150, 22));
    const QRect layer(QPoint(7, 1), mask.size());

    ASSERT_TRUE(waitUntil([&] { return overlay->drawsMasked(); }, 5000)) << "the X server's rendering formats";
    overlay->show(area.translated(10, 8), background);
    overlay->setPicture(0, label);
    overlay->setPicture(1, mask);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const auto expected = std::make_shared<FakePanelOverlay::State>();
        FakePanelOverlay painter(expected);
        painter.show(area, background);
        painter.setPicture(0, label);
        painter.setPicture(1, mask);
        for (PanelOverlay *target : std::initializer_list<PanelOverlay *>{overlay.get(), &painter}) {
            target->drawMasked(layer, 0, row.positions, 1, row.opacity);
            target->flush();
        }
        xcbRoundTrip(connection.get());
        const QImage shown = this->shown();
        ASSERT_EQ(shown.size(), area.size());
        EXPECT_TRUE(OverlayPixels::differByAtMost(shown, expected->picture(), 1));
    }
}

// Where the panel's depth has no alpha, the overlay composes nothing itself:
// the frame is drawn whole.
TEST_F(X11PanelOverlayComponent, APanelWithoutAlphaTakesFramesWhole)
{
    xcb_connection_t *c = connection.get();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t opaque = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, opaque, screen->root, 0, 50, 200, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_map_window(c, opaque);
    xcbRoundTrip(c);
    ASSERT_EQ(screen->root_depth, 24);
    const std::unique_ptr<X11PanelOverlay> inOpaque = X11PanelOverlay::create(c, opaque, 24, clocks.get());
    ASSERT_TRUE(inOpaque);
    xcbRoundTrip(c);
    EXPECT_FALSE(inOpaque->drawsMasked());
}

// A second of frames begun ahead shows each at its time while nothing more
// is sent: nothing before the first one's time, each of four pictures (a
// quarter of a second each) from its time on and not before (a refresh
// late at most where a frame lies between two), in order, and the last one
// after the span. The same under a compositor, which copies the panel's
// window to the screen.
TEST_F(X11PanelOverlayFrames, FramesBegunAheadShowAtTheirTimesAndNotBefore)
{
    struct Case {
        const char *name;
        bool compositing;
    };
    const Case cases[] = {{"without a compositor", false}, {"under a compositor", true}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        Compositor compositor(display.name());
        if (row.compositing) {
            ASSERT_TRUE(compositor.start());
        }
        overlay->show(area, solid(backgroundColour));
        overlay->flush();
        ASSERT_FALSE(watchFor(backgroundColour).empty());
        const MonotonicTime start = now().addMSecs(400);
        pass(start, 60, [](int index) { return Picture(index / 15); });
        const std::vector<Sample> samples = watch(Scheduler::frameAt(start, 59).addMSecs(300));

        int seen = -1;
        for (const Sample &sample : samples) {
            if (sample.colour == backgroundColour) {
                EXPECT_LT(sample.asked, start.addMSecs(refresh)) << "the background after the first frame's time";
                EXPECT_EQ(seen, -1) << "the background after a frame";
                continue;
            }
            const auto *colour = std::find(std::begin(colours), std::end(colours), sample.colour);
            ASSERT_NE(colour, std::end(colours)) << std::hex << sample.colour;
            const int picture = int(colour - std::begin(colours));
            EXPECT_GE(picture, seen) << "a picture after a later one";
            seen = picture;
            const MonotonicTime time = Scheduler::frameAt(start, picture * 15);
            EXPECT_GE(sample.read.addMSecs(refresh), time) << "picture " << picture << " " << sample.read.msecsTo(time) << " ms before its time";
        }
        for (int picture = red; picture <= white; ++picture)
            EXPECT_TRUE(firstShowing(samples, colours[picture])) << "picture " << picture << " never shown";
        EXPECT_EQ(samples.back().colour, colours[white]) << "the last frame after the span";
    }
}

// A pass replaces the frames kept from its first frame's time on: a pause
// in the middle of a second of the waveform's bounce shows the sink at once,
// and the bounce never again, whether the new frames end before the kept
// ones do (the last one holds), outlast them, begin later (the kept ones
// show until then) or have all passed when flushed (the last of them shows
// at once).
TEST_F(X11PanelOverlayFrames, AReplacedSpanNeverShowsItsOldFrames)
{
    struct Case {
        const char *name;
        qint64 startIn;
        int frames;
    };
    const Case cases[] = {
        {"a few frames, the last held", 0, 10},
        {"more frames than were kept", 0, 90},
        {"beginning later", 300, 10},
        {"every frame's time passed", -500, 5},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        overlay->show(area, solid(backgroundColour));
        const MonotonicTime bounce = now().addMSecs(50);
        pass(bounce, 60, [](int) { return red; });
        ASSERT_EQ(watchFor(colours[red]).back().colour, colours[red]);

        const MonotonicTime sink = now().addMSecs(row.startIn);
        pass(sink, row.frames, [](int) { return green; });
        const std::vector<Sample> samples = watch(Scheduler::frameAt(bounce, 59).addMSecs(300));
        const Sample *green = firstShowing(samples, colours[X11PanelOverlayFrames::green]);
        ASSERT_TRUE(green) << "the new frames never shown";
        EXPECT_GE(green->read.addMSecs(refresh), sink) << "shown before their time";
        for (const Sample *sample = green; sample != samples.data() + samples.size(); ++sample)
            ASSERT_EQ(sample->colour, colours[X11PanelOverlayFrames::green]) << std::hex << sample->colour << " at " << green->read.msecsTo(sample->read) << " ms";
        if (row.startIn > 2 * refresh) {
            EXPECT_EQ(samples.front().colour, colours[red]) << "the kept frames before the pass's time";
        }
    }
}

// hide() drops the frames kept, and so does show() while they are: what
// follows shows the background and none of them, whether hidden first or
// not, with the same background or another.
TEST_F(X11PanelOverlayFrames, HideAndShowDropTheKeptFrames)
{
    enum class Hidden { first, not_ };
    struct Case {
        const char *name;
        Hidden hidden;
        QRgb background;
    };
    const Case cases[] = {
        {"hidden, shown on the same background", Hidden::first, backgroundColour},
        {"hidden, shown on another background", Hidden::first, otherBackgroundColour},
        {"shown again on another background", Hidden::not_, otherBackgroundColour},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        overlay->show(area, solid(backgroundColour));
        const MonotonicTime start = now().addMSecs(50);
        pass(start, 60, [](int index) { return index < 30 ? red : blue; });
        ASSERT_EQ(watchFor(colours[red]).back().colour, colours[red]);
        if (row.hidden == Hidden::first)
            overlay->hide();
        overlay->show(area, solid(row.background));
        overlay->flush();
        const std::vector<Sample> samples = watch(Scheduler::frameAt(start, 59).addMSecs(300));
        for (const Sample &sample : samples)
            ASSERT_EQ(sample.colour, row.background) << std::hex << sample.colour << " at " << start.msecsTo(sample.read) << " ms of the span";
    }
}

// While frames are kept, neither the connection that presents them (the
// toolkit's, here the test's) nor the app's own hears of each: over two
// seconds of frames, the app's connection receives a few events (the time
// of a refresh, asked for once), the other none.
TEST_F(X11PanelOverlayFrames, NoEventComesPerFrame)
{
    int appEvents = 0;
    const XcbConnection::HandlerId counting = app->addEventHandler([&](const xcb_generic_event_t &) { ++appEvents; });
    const MonotonicTime start = now().addMSecs(50);
    pass(start, 60, [](int index) { return Picture(index / 15); });
    waitUntil([&] { return now() >= Scheduler::frameAt(start, 50); });
    pass(Scheduler::frameAt(start, 60), 60, [](int index) { return Picture(index / 15); });
    watch(Scheduler::frameAt(start, 119).addMSecs(100));
    xcbRoundTrip(connection.get());
    EXPECT_LE(appEvents, 2) << "events for 120 frames: the answers to the asks for a refresh alone, no frame shown";
    int toolkitEvents = 0;
    while (xcbReply(xcb_poll_for_event(connection.get())))
        ++toolkitEvents;
    EXPECT_EQ(toolkitEvents, 0);
    app->removeEventHandler(counting);
}

// The overlays of one panel share its refreshes: one made in a panel whose
// clock is known keeps frames as soon as the toolkit's connection has
// answered, with no refresh of its own asked for or awaited (no event of
// the app's connection is read in between); one in another panel learns
// its own.
TEST_F(X11PanelOverlayFrames, TheOverlaysOfAPanelShareItsRefreshes)
{
    xcb_connection_t *c = connection.get();
    const xcb_window_t otherPanel = createPanel(60);
    ASSERT_NE(otherPanel, XCB_NONE);
    const std::unique_ptr<X11PanelOverlay> beside = X11PanelOverlay::create(c, panel, 32, clocks.get());
    const std::unique_ptr<X11PanelOverlay> elsewhere = X11PanelOverlay::create(c, otherPanel, 32, clocks.get());
    ASSERT_TRUE(beside && elsewhere);
    const QRect besideArea(60, 8, 40, 20);
    beside->show(besideArea, solid(backgroundColour));
    elsewhere->show(area, solid(backgroundColour));
    xcbRoundTrip(c);
    beside->flush();
    elsewhere->flush();
    EXPECT_EQ(beside->framesAhead(), 60);
    EXPECT_EQ(elsewhere->framesAhead(), 1);
    EXPECT_TRUE(waitUntil([&] {
        elsewhere->flush();
        return elsewhere->framesAhead() == 60;
    })) << "the other panel's refreshes";
}

// Without the app's connection (no clocks) the times of the refreshes are
// not known: no frame is kept, and a frame shows when flushed, whatever its
// time, as frames did before frames were kept.
TEST_F(X11PanelOverlayComponent, WithoutTheRefreshesTimesFramesShowWhenFlushed)
{
    const std::unique_ptr<X11PanelOverlay> alone = X11PanelOverlay::create(connection.get(), panel, 32, nullptr);
    ASSERT_TRUE(alone);
    overlay.reset();
    const QRect area(0, 0, 30, 10);
    QImage red(area.size(), QImage::Format_ARGB32_Premultiplied);
    red.fill(0xffd01010);
    alone->show(area, OverlayPixels::background(area.size()));
    alone->setPicture(0, red);
    alone->flush();
    EXPECT_EQ(alone->framesAhead(), 1);
    alone->beginFrame(QtScheduler().monotonicNow().addMSecs(5000));
    alone->put(0, QPoint());
    alone->flush();
    xcbRoundTrip(connection.get());
    EXPECT_TRUE(OverlayPixels::differByAtMost(shown(), red, 0));
}
