// The real app under Xvfb with a song playing: the compact strip's waveform,
// drawn through an overlay window of the notch's own while it stands still,
// shows its bars at the wing's place, in the song's colour, and moving, with
// and without a compositor.

#include "DesktopAppTest.h"
#include "Notch/CompactNotchContent.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "ScriptedPlayer.h"
#include "Wait.h"

#include <xcb/xcb.h>

#include <memory>

namespace {

// The private display has no top panel: a simulated notch 32 high.
constexpr double notchHeight = 32;

class CompactWaveformE2eTest : public DesktopAppTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(player.start(QStringLiteral("e2e")));
        ASSERT_TRUE(player.run(QStringLiteral(R"x(metadata {"title": "Canção", "artist": ["Artista"], "length": 200000000, "trackid": "/t/1"})x")));
        ASSERT_TRUE(player.run(QStringLiteral("status Playing")));
    }

    // The bounds of the light pixels within `area` and the brightest of them.
    static QRect lightBounds(const QImage &shot, const QRect &area, QColor &brightest)
    {
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor color = shot.pixelColor(x, y);
                if (qGray(color.rgb()) <= 100)
                    continue;
                bounds |= QRect(x, y, 1, 1);
                if (qGray(color.rgb()) > qGray(brightest.rgb()))
                    brightest = color;
            }
        }
        return bounds;
    }
    // The mapped child windows of the top-level windows: the overlays.
    QList<QRect> overlayWindows() const
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(display.name().toUtf8().constData(), nullptr),
                                                                                 &xcb_disconnect);
        QList<QRect> found;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
        const auto children = [&](xcb_window_t window) {
            QList<xcb_window_t> list;
            if (const auto tree = xcbReply(xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window), nullptr))) {
                const xcb_window_t *ids = xcb_query_tree_children(tree.get());
                list = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
            }
            return list;
        };
        for (const xcb_window_t topLevel : children(root)) {
            for (const xcb_window_t child : children(topLevel)) {
                const auto attributes =
                    xcbReply(xcb_get_window_attributes_reply(connection.get(), xcb_get_window_attributes(connection.get(), child), nullptr));
                const auto geometry = xcbReply(xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), child), nullptr));
                const auto position =
                    xcbReply(xcb_translate_coordinates_reply(connection.get(), xcb_translate_coordinates(connection.get(), child, root, 0, 0), nullptr));
                if (attributes && geometry && position && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found.append(QRect(position->dst_x, position->dst_y, geometry->width, geometry->height));
            }
        }
        return found;
    }

    // The bars show in an overlay window at the waveform's place (the right
    // wing, centred in the strip's height), white (the tint of a song
    // without artwork) on the strip's black, and move.
    void expectBarsInTheWing()
    {
        QList<QRect> overlays;
        ASSERT_TRUE(waitUntil([&] { return (overlays = overlayWindows()).size() == 1; }, 8000)) << overlays.size() << " overlay windows";
        const QRect overlay = overlays.first();
        const QSizeF size = CompactNotchContent::waveformSize;
        EXPECT_GE(overlay.width(), size.width());
        EXPECT_LE(overlay.width(), size.width() + 1);
        EXPECT_EQ(overlay.height(), size.height());
        EXPECT_EQ(overlay.y(), int(notchHeight - size.height()) / 2);
        EXPECT_GT(overlay.left(), desktop.width() / 2 + 95) << "right of the notch's middle, in the wing";
        QRect bars;
        QColor brightest(Qt::black);
        ASSERT_TRUE(waitUntil([&] { return !(bars = lightBounds(desktopClient.screenshot(), overlay, brightest)).isEmpty(); }, 5000));
        EXPECT_GE(bars.width(), overlay.width() - 2) << "from the first bar to the last";
        EXPECT_GE(brightest.red(), 230);
        EXPECT_GE(brightest.green(), 230);
        EXPECT_GE(brightest.blue(), 230);
        // The bars bounce: the pictures of the wing differ from moment to
        // moment.
        const QImage first = desktopClient.screenshot().copy(overlay);
        EXPECT_TRUE(waitUntil([&] { return desktopClient.screenshot().copy(overlay) != first; }, 2000));
    }

    ScriptedPlayer player;
};

} // namespace

TEST_F(CompactWaveformE2eTest, TheBarsShowInTheWingWithoutAndWithACompositor)
{
    {
        SCOPED_TRACE("without a compositor");
        expectBarsInTheWing();
    }
    Compositor compositor{display.name()};
    ASSERT_TRUE(compositor.start());
    SCOPED_TRACE("with a compositor");
    expectBarsInTheWing();
}
