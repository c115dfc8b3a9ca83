#include "OverlayPixels.h"
#include "Platform/Fake/FakePanelOverlay.h"
#include "Platform/Linux/X11/X11PanelOverlay.h"
#include "PrivateDisplay.h"
#include "Wait.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// One round trip: everything sent before has been handled by the server.
void sync(xcb_connection_t *connection)
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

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
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_visualid_t visual = visualOfDepth(screen, 32);
        ASSERT_NE(visual, XCB_NONE);
        const xcb_colormap_t colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        panel = xcb_generate_id(c);
        const uint32_t values[] = {0, 0, colormap};
        xcb_create_window(c, 32, panel, screen->root, 0, 0, 200, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        xcb_map_window(c, panel);
        sync(c);
        overlay = X11PanelOverlay::create(c, panel, 32);
        ASSERT_TRUE(overlay);
    }

    // What the overlay's window shows.
    QImage shown()
    {
        xcb_connection_t *c = connection.get();
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, panel), nullptr);
        if (!tree || xcb_query_tree_children_length(tree) != 1) {
            free(tree);
            return {};
        }
        const xcb_window_t window = xcb_query_tree_children(tree)[0];
        free(tree);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const QSize size(geometry->width, geometry->height);
        free(geometry);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()), uint16_t(size.height()), ~0U), nullptr);
        if (!reply)
            return {};
        const QImage image = QImage(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied).copy();
        free(reply);
        return image;
    }

    PrivateDisplay display{QSize(400, 200)};
    Connection connection{nullptr, &xcb_disconnect};
    xcb_window_t panel = XCB_NONE;
    std::unique_ptr<X11PanelOverlay> overlay;
};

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
        sync(connection.get());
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
    sync(c);
    ASSERT_EQ(screen->root_depth, 24);
    const std::unique_ptr<X11PanelOverlay> inOpaque = X11PanelOverlay::create(c, opaque, 24);
    ASSERT_TRUE(inOpaque);
    sync(c);
    EXPECT_FALSE(inOpaque->drawsMasked());
}
